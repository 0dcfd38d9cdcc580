#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ws/operations.h"
#include "ws/service_values.h"
#include "ws/soap_context.h"

// The frame of the token-management service's calls: one ServiceContext per user action, made on the
// thread that runs the action and used there only. It holds the SOAP context on the program's one TLS
// client (server certificate and host name verified against the CaBundlePath setting, else the
// system's roots; the session of the last connection resumed, client_tls.h), the namespace table (the
// ServiceNamespace setting), the time-outs (ConnectTimeoutSeconds, SendTimeoutSeconds,
// ReceiveTimeoutSeconds; 60 s when not set) and the common request part (authenticationCode and
// tokenInfo from the token serial). Every call opens its own connection.
//
//   ws::ServiceContext service(m_strWsUrl, m_strTokenSerial);
//   ws::TokenWsRequest request;
//   request.otp = authCode;
//   const ws::CallResult result = service.Call(ws::Operation::GetRequest, request);
//   if (!result.accepted()) return;  // failure logged, refusal shown
//   for (const ws::CertificateRequest& cr : result.response->certificateRequests) ...
//
// Answers come back as value copies, so nothing points into the context: each call's records are
// ended once its answer is copied, and the context is released (connection and TLS state closed) when
// the object goes.
namespace ws {

class NamespaceTable;

struct CallResult {
  // 0 when an answer was read; otherwise the runtime's error code: for a SOAP Fault 1 (Client/Sender),
  // 2 (Server/Receiver), 8 (MustUnderstand), 39 (VersionMismatch) or 12; 28 TCP failure, 30 TLS
  // failure (untrusted or misnamed server too), -1 connection closed early or timed out, an HTTP
  // status when the server answered with an HTTP error, others for unreadable answers.
  int error = 0;
  // The answer's "return" record; absent on failure and when the answer had none.
  std::optional<TokenWsResponse> response;

  bool failed() const { return error != 0; }
  bool refused() const { return !failed() && response && response->responseCode != 0; }
  bool accepted() const { return !failed() && response && response->responseCode == 0; }
};

// What Call reports by itself; callers with a message of their own turn parts off.
struct Reporting {
  bool logFailure = true;   // "Error communication with WS. ErrorCode = %i"
  bool showRefusal = true;  // the responseMessage through the refusal handler (refusal_notice.h)
};

class ServiceContext {
 public:
  // endpoint: the service URL (narrow UTF-8, https only); tokenSerial: the token serial the main
  // window holds. A failed set-up is logged here and makes every call fail without sending anything.
  ServiceContext(std::string endpoint, std::wstring_view tokenSerial);
  ~ServiceContext();
  ServiceContext(const ServiceContext&) = delete;
  ServiceContext& operator=(const ServiceContext&) = delete;

  // Sends the request with the common part filled in (any authenticationCode or tokenInfo of the
  // caller's is replaced) and reads the answer.
  CallResult Call(Operation operation, const TokenWsRequest& request, Reporting reporting = {});

  // 0 when the context and its TLS client are ready, else the error every call returns.
  int setupError() const { return m_setupError; }

  // The bytes the context holds between calls; no call's records stay there.
  std::size_t heldBytes() const;

 private:
  int SetUp();
  TokenWsRequest WithCommonPart(const TokenWsRequest& request) const;
  int Send(Operation operation, const TokenWsRequest& request, std::optional<TokenWsResponse>& response);

  std::string m_endpoint;
  std::wstring m_authenticationCode;
  TokenInfo m_tokenInfo;
  std::string m_serviceNamespace;
  std::unique_ptr<NamespaceTable> m_namespaces;
  SoapContext m_context;
  int m_setupError = 0;
};

}  // namespace ws
