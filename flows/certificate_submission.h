#pragma once

#include <optional>
#include <string>

#include "flows/certificate_installation.h"
#include "flows/request_key.h"

// A PKCS#10 request sent with sendCsr for a request the service prepared (a registration or a
// re-issue), and the certificates of its accepted answer installed: the key step (flows/request_key.h),
// the PKCS#10 request, sendCsr, then each issued certificate confirmed, installed, its documents signed
// and the installation reported (InstallIssuedCertificates). Runs on the page's worker; the page's
// form was read and checked on the UI thread before.

// What the flow needs of its page besides the installation's.
class SubmissionHost : public InstallationHost {
 public:
  // A message box over the page with the caption "90=" and the warning icon.
  virtual void ShowWarning(const std::wstring& text) = 0;
  // The wait window ("290=" as text and caption, its bar at 50) from the key step until sendCsr has
  // returned. CloseWait is harmless when it is not open.
  virtual void OpenWait() = 0;
  virtual void CloseWait() = 0;
  // False once the page has gone (the token's removal closes it): the flow then stops before its next
  // step.
  virtual bool PageOpen() = 0;
};

// The request's values, copied from the page.
struct CertificateSubmission {
  std::string endpoint;            // UTF-8
  std::wstring tokenSerial;        // read from the token by the worker
  int requestType = 0;             // ISSUE or REISSUE; sent as its name
  std::wstring requestSubject;     // the PKCS#10 request's subject
  std::wstring serviceSubject;     // subjectDn
  std::wstring certType;           // the customer type's name
  std::optional<int> profileId;    // certificationProfileId
  std::optional<int> requestId;
  std::wstring sessionId;
  std::wstring phoneContract;      // without blanks
  std::wstring emailContract;
};

enum class SubmissionOutcome {
  Stopped,           // the key or the PKCS#10 request failed (message shown), the page went, or the
                     // installation ran out of memory
  TransportFailure,  // "277=" shown; the key waits for the page's next attempt
  WithoutReturn,     // the answer had no "return" record: logged, nothing shown; the key waits too
  Refused,           // the service's message shown; the attempt's new key removed
  Accepted,          // the answer's certificates handled
};

struct SubmissionResult {
  SubmissionOutcome outcome = SubmissionOutcome::Stopped;
  int responseCode = 0;  // the service's answer, when it gave one
};

// The sendCsr record of a submission, without its csr and key backup.
ws::CertificateRequest SubmissionRecord(const CertificateSubmission& submission);

SubmissionResult SubmitCertificateRequest(SubmissionHost& host, const CertificateSubmission& submission,
                                          RequestKeyChoice key, KeptRequestKey& kept);
