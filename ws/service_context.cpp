/*
 * Runs the service's calls for one action. The constructor fills the common request part and runs
 * the set-up once, keeping its error; each Call then returns that error without sending, or goes
 * through Send, which wraps the filled request in the operation's generated records, calls the
 * stub, refines a fault's code and copies the answer out before the call's records are released.
 * Call turns memory and text-length exceptions into error codes, then logs a failure or shows a
 * refusal as Reporting asks.
 */
#include "ws/service_context.h"

#include <cctype>
#include <new>
#include <utility>

#include "core/auth_code.h"
#include "core/client_info.h"
#include "core/lang_text.h"
#include "core/log.h"
#include "platform/install_settings.h"
#include "ws/answer_limits.h"
#include "ws/connection_setup.h"
#include "ws/fault_result.h"
#include "ws/namespace_table.h"
#include "ws/operation_records.h"
#include "ws/record_conversion.h"
#include "ws/refusal_notice.h"
#include "ws/shown_message.h"

namespace ws {
namespace {

bool IsHttpsUrl(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  }
  return true;
}

}  // namespace

ServiceContext::ServiceContext(std::string endpoint, std::wstring_view tokenSerial)
    : m_endpoint(std::move(endpoint)),
      m_authenticationCode(MakeAuthenticationCode(tokenSerial)),
      m_serviceNamespace(install::Get(install::kServiceNamespace)) {
  m_tokenInfo.tokenSn = std::wstring(tokenSerial);
  m_tokenInfo.tokenVersion = GetClientInfoJson();
  m_tokenInfo.useLanguageVN = IsVietnameseLanguage();
  m_setupError = SetUp();
}

ServiceContext::~ServiceContext() = default;

// The namespace and scheme checks come first, so a bad setting or endpoint fails before any table
// or context is made.
int ServiceContext::SetUp() {
  if (m_serviceNamespace.empty()) {
    WriteLog("The service namespace setting \"%s\" is not set", install::kServiceNamespace.data());
    return SOAP_NAMESPACE;
  }
  if (!IsHttpsUrl(m_endpoint)) {
    WriteLog("Refusing a service endpoint that is not https: \"%s\"", m_endpoint.c_str());
    return SOAP_SSL_ERROR;
  }
  m_namespaces = std::make_unique<NamespaceTable>(m_serviceNamespace);
  m_context = NewSoapContext();
  if (!m_context) {
    WriteLog("Cannot allocate a SOAP context");
    return SOAP_EOM;
  }
  soap_set_namespaces(m_context.get(), m_namespaces->rows());
  return SetUpConnection(m_context.get());
}

TokenWsRequest ServiceContext::WithCommonPart(const TokenWsRequest& request) const {
  TokenWsRequest filled = request;
  filled.authenticationCode = m_authenticationCode;
  filled.tokenInfo = m_tokenInfo;
  return filled;
}

int ServiceContext::Send(Operation operation, const TokenWsRequest& request,
                         std::optional<TokenWsResponse>& response) {
  soap* context = m_context.get();
  const std::string action = SoapAction(m_serviceNamespace, operation);
  // The call's records go once the answer is copied into values: an action of many calls on one context
  // holds no more than its largest answer.
  const CallDataScope callData(context);
  // records is an empty OperationRecords specialization, so Records names the wrappers and stub of
  // the operation chosen at run time.
  return WithOperationRecords(operation, [&](auto records) {
    using Records = decltype(records);
    typename Records::Request wrapper;
    typename Records::Response answer;
    wrapper.tokenWSRequest = ToRecord(context, WithCommonPart(request));
    int result = Records::Call(context, m_endpoint.c_str(), action.c_str(), &wrapper, answer);
    // The runtime gives SOAP_FAULT (12) for every fault; FaultResult refines it, so for example a
    // Server fault becomes 2.
    if (result == SOAP_FAULT) result = FaultResult(context);
    if (result != SOAP_OK) LogAnswerOverLimit(context);
    // An accepted call without a return record leaves response empty, which CallResult counts as
    // neither accepted nor refused.
    if (result == SOAP_OK && answer.return_ != nullptr) response = ToValue(*answer.return_);
    return result;
  });
}

std::size_t ServiceContext::heldBytes() const { return m_context ? HeldBytes(m_context.get()) : 0; }

CallResult ServiceContext::Call(Operation operation, const TokenWsRequest& request, Reporting reporting) {
  CallResult result;
  result.error = m_setupError;
  if (result.error == SOAP_OK) {
    try {
      result.error = Send(operation, request, result.response);
    } catch (const std::bad_alloc&) {
      result.response.reset();
      result.error = SOAP_EOM;
    } catch (const TextOverLimit& text) {
      LogTextOverLimit(text);
      result.response.reset();
      result.error = SOAP_LENGTH;
    }
  }
  // A failure is only logged; a refusal (error 0, nonzero responseCode) is only shown; an accepted
  // answer reports nothing.
  if (result.failed()) {
    if (reporting.logFailure) WriteLog("Error communication with WS. ErrorCode = %i", result.error);
  } else if (result.refused() && reporting.showRefusal) {
    ShowRefusal(ShownMessage(*result.response));
  }
  return result;
}

}  // namespace ws
