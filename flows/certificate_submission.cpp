/*
 * Runs one sendCsr submission. The request key is made, a PKCS#10 request is built with it, the
 * record is sent, and on acceptance the issued certificates are installed. WaitWindow closes the
 * host's wait window on every return. The explicit CloseWait calls close it sooner, before any
 * message box. The key's fate follows the answer: kept for a next attempt on a failed call or a
 * missing record, removed on refusal, and kept for the request on acceptance. PageOpen is checked
 * after the key step and after sendCsr.
 */
#include "flows/certificate_submission.h"

#include <utility>

#include "core/lang_text.h"
#include "core/log.h"
#include "core/service_enums.h"
#include "ws/service_context.h"
#include "ws/shown_message.h"

namespace {

// Closes the wait window on every way out.
class WaitWindow {
 public:
  // Opening in the constructor and closing in the destructor ties the wait window to this object's
  // scope.
  explicit WaitWindow(SubmissionHost& host) : m_host(host) { m_host.OpenWait(); }
  ~WaitWindow() { m_host.CloseWait(); }
  WaitWindow(const WaitWindow&) = delete;
  WaitWindow& operator=(const WaitWindow&) = delete;

 private:
  SubmissionHost& m_host;
};

}  // namespace

ws::CertificateRequest SubmissionRecord(const CertificateSubmission& submission) {
  ws::CertificateRequest record;
  record.subjectDn = submission.serviceSubject;
  record.certType = submission.certType;
  record.certificationProfileId = submission.profileId;
  record.requestId = submission.requestId;
  record.sessionId = submission.sessionId;
  record.type = RequestTypeToText(submission.requestType);
  record.phoneContract = submission.phoneContract;
  record.emailContract = submission.emailContract;
  return record;
}

SubmissionResult SubmitCertificateRequest(SubmissionHost& host, const CertificateSubmission& submission,
                                          RequestKeyChoice key, KeptRequestKey& kept) {
  ws::ServiceContext service(submission.endpoint, submission.tokenSerial);
  WaitWindow wait(host);
  // The key choice receives the request's type, id and session before MakeRequestKey sees it.
  key.request = {.requestType = submission.requestType, .requestId = submission.requestId,
                 .sessionId = submission.sessionId};
  RequestKeyResult made = MakeRequestKey(std::move(key), kept);
  if (!made.key) {
    host.CloseWait();
    host.ShowError(made.failure);
    return {};
  }
  RequestKey& requestKey = *made.key;
  // A page that has gone ends the flow with the default Stopped result; the destructor closes the
  // wait window.
  if (!host.PageOpen()) return {};

  ws::CertificateRequest record = SubmissionRecord(submission);
  record.csr = requestKey.CreateCsr(submission.requestSubject);
  // An empty PKCS#10 text is treated as CreateCsr having failed, and "184=" is shown.
  if (record.csr->empty()) {
    host.CloseWait();
    host.ShowError(LangText(L"184="));
    return {};
  }
  requestKey.AddBackupTo(record);
  ws::TokenWsRequest request;
  request.certificateRequests.push_back(std::move(record));
  requestKey.Sending();
  const ws::CallResult result =
      service.Call(ws::Operation::SendCsr, request, ws::Reporting{.logFailure = false, .showRefusal = false});
  // Closed here so that no message below appears over the wait window; the destructor's later
  // close is harmless.
  host.CloseWait();

  if (result.failed()) {
    requestKey.KeepForNextAttempt();
    host.ShowWarning(LangText(L"277="));
    return {SubmissionOutcome::TransportFailure, 0};
  }
  if (!result.response) {
    // The service may hold the request all the same.
    requestKey.KeepForNextAttempt();
    WriteLog("The service's answer to the sendCsr has no return record");
    return {SubmissionOutcome::WithoutReturn, 0};
  }
  const ws::TokenWsResponse& answer = *result.response;
  // Any nonzero code is a refusal; the code is returned so the caller can act on it.
  if (answer.responseCode != 0) {
    requestKey.Remove();
    host.ShowError(ws::ShownMessage(answer));
    return {SubmissionOutcome::Refused, answer.responseCode};
  }
  // The key is kept before the page check, so an accepted request keeps its key even if the page
  // has gone.
  requestKey.KeepForRequest();
  if (!host.PageOpen()) return {SubmissionOutcome::Stopped, 0};
  const InstallationOptions options{.requestType = submission.requestType,
                                    .holderChecks = true,
                                    .signing = DocumentSigning::AfterInstall,
                                    .replaced = {},
                                    .requestId = submission.requestId,
                                    .showReportFailure = true};
  // Out of memory ends the run with the form open.
  if (!InstallIssuedCertificates(service, host, answer.certificateRequests, options)) return {};
  return {SubmissionOutcome::Accepted, 0};
}
