#include "flows/certificate_deletion.h"

#include <cwctype>
#include <string_view>

#include "core/lang_text.h"
#include "core/log.h"
#include "core/text_helpers.h"
#include "flows/status_report.h"
#include "platform/cert_context.h"
#include "token/certificate_keys.h"

namespace {

constexpr ws::Reporting kQuiet{.logFailure = false, .showRefusal = false};

std::wstring_view Trimmed(std::wstring_view text) {
  const auto blank = [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Both requests name the chosen certificate by its thumbprint only.
ws::TokenWsRequest RequestFor(const CertificateDeletion& deletion) {
  ws::TokenWsRequest request;
  ws::CertificateRequest certificate;
  certificate.thumbprint = deletion.thumbprint;
  request.certificateRequests.push_back(std::move(certificate));
  return request;
}

// What a failed call, an answer without its "return" record and a refusal do alike for both calls;
// nullopt when the call was accepted.
std::optional<CertificateDeletionResult> Unaccepted(CertificateDeletionHost& host, const ws::CallResult& result,
                                                    bool deleted) {
  if (result.failed()) {
    host.ShowError(LangText(L"305="));
    return CertificateDeletionResult{.deleted = deleted, .closePage = true};
  }
  if (!result.response) {
    WriteLog("The service's answer in the certificate deletion has no return record");
    return CertificateDeletionResult{.deleted = deleted, .closePage = false};
  }
  if (result.refused()) {
    ShowServiceRefusal(host, *result.response);
    return CertificateDeletionResult{.deleted = deleted, .closePage = true};
  }
  return std::nullopt;
}

// Asks until the typed code (outer blanks aside, letter case ignored) is the mailed one; false when
// the holder gives up.
bool CodeConfirmed(CertificateDeletionHost& host, const SecretText& code) {
  for (;;) {
    const std::optional<SecretText> typed = host.AskForCode();
    if (!typed) return false;
    if (EqualsIgnoringCase(Trimmed(typed->str()), code.str())) return true;
    host.ShowError(LangText(L"812="));
  }
}

// The code leaves the request's copy as soon as it has been sent.
ws::CallResult SendCode(ws::ServiceContext& service, const CertificateDeletion& deletion) {
  ws::TokenWsRequest request = RequestFor(deletion);
  request.otp = deletion.code.str();
  ws::CallResult sent = service.Call(ws::Operation::SendMailOtp, request, kQuiet);
  request.otp->assign(request.otp->size(), L'\0');
  return sent;
}

}  // namespace

CertificateDeletionResult DeleteCertificate(CertificateDeletionHost& host, const CertificateDeletion& deletion) {
  ws::ServiceContext service(deletion.endpoint, deletion.tokenSerial);
  if (auto ended = Unaccepted(host, SendCode(service, deletion), false)) return *ended;
  host.ShowInformation(LangText(L"810="));
  if (!CodeConfirmed(host, deletion.code)) return {.deleted = false, .closePage = true};

  const CertContextPtr certificate = CertContext::FromEncoded(deletion.certificateDer);
  if (!certificate || !P11DeleteCertificateWithKeys(*certificate)) {
    WriteLog("The certificate to delete is not known to have left the token; its removal is not reported");
    host.ShowError(LangText(L"830="));
    return {.deleted = false, .closePage = false};
  }
  host.CertificateRemoved();

  const ws::CallResult reported =
      host.CallWhileWaiting(service, ws::Operation::UpdateRemovedCertificate, RequestFor(deletion));
  if (auto ended = Unaccepted(host, reported, true)) return *ended;
  host.ShowInformation(LangText(L"811="));
  return {.deleted = true, .closePage = true};
}
