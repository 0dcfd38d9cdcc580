#pragma once

#include <string>
#include <vector>

#include "flows/flow_host.h"
#include "ws/service_context.h"
#include "ws/service_values.h"

// A certificate that the service issued or delivered: the holder confirms it on CConfirmCertInfo (when
// the caller asks for the check), it goes onto the token beside its key, the documents whose hashes the
// record carries are signed, and the installation is reported with setStatusInfo. One routine for the
// synchronisation, the registration and the renewals; each caller says how through
// `InstallationOptions`.
//
// Once installed, the new certificate stays, whatever becomes of its report. The certificate it
// replaces is removed only once the service has accepted the report, looked up then on a complete read
// of the token (never the new certificate, also when it keeps the old serial): with its keys when no
// certificate left on the token is for them, as a certificate object alone when the new certificate is
// for the same key (a renewal that keeps its key). A report that fails or is refused leaves both.

// CConfirmCertInfo: the holder checks an issued certificate.
struct CertificateConfirmation {
  int requestType = 0;
  std::wstring customerType;  // certType; empty when the service sent none
  std::wstring certificate;   // PEM or base64 DER
};

// The window that owns the installation's messages and its confirmation page.
class InstallationHost : public FlowHost {
 public:
  // CConfirmCertInfo run modally; true only when the holder confirmed with OK (a page that could not
  // run, being open elsewhere, confirms nothing).
  virtual bool ConfirmCertificate(const CertificateConfirmation& values) = 0;
  // The certificate is on the token and its installation reported (m_bNoCertificate cleared).
  virtual void CertificateInstalled() = 0;
};

// When the hash lists of a record (hashList, hashListAgreement) are signed. A signer that certSnToSign
// alone names is a certificate of the delivered certificate's issuer.
enum class DocumentSigning {
  Never,
  // After the install, by the certificate the record names (normally the one just installed).
  AfterInstall,
  // Before the install when the record's certHashToSign and certSnToSign both name the replaced
  // certificate (which is still on the token then), else after it; both ways are logged
  // ("signByNewCert is FALSE" / "signByNewCert is TRUE").
  ByNamedSigner,
};

// The certificate that the new one replaces, as the service named it (flows/certificate_meant.h): the
// certificate with the thumbprint alone when one is given (none when it is gone), else the one
// certificate with the serial text (hex from the most significant byte) from the new certificate's
// issuer, if there is one.
struct ReplacedCertificate {
  std::wstring thumbprint;
  std::wstring serial;
  bool remove = false;  // taken off once the report was accepted
};

struct InstallationOptions {
  int requestType = 0;       // RequestType code, shown by the holder's check
  bool holderChecks = true;  // the holder confirms each certificate first
  DocumentSigning signing = DocumentSigning::AfterInstall;
  ReplacedCertificate replaced;
  ws::OptionalInt requestId;       // the report's requestId (absent: not sent)
  bool showReportFailure = false;  // "305=" when the report fails in transport (it is always logged)
};

enum class InstallationOutcome {
  NoCertificate,  // the record holds no certificate text: nothing done
  NotConfirmed,   // the holder did not confirm it: nothing installed or reported
  NotInstalled,   // the install failed ("59=" shown)
  ReportFailed,   // installed, the report did not reach the service: both certificates stay
  ReportNotAnswered,
  ReportRefused,  // installed; the service's message shown
  Reported,       // installed and accepted ("58=" shown), the replaced certificate removed when asked
  OutOfMemory,    // "59=" shown; the caller's run ends here
};

// One record.
InstallationOutcome InstallIssuedCertificate(ws::ServiceContext& service, InstallationHost& host,
                                             const ws::CertificateRequest& record, const InstallationOptions& options);

// Every record of an answer in turn, one's failure never stopping the next; false when the run had to
// stop (out of memory), and the caller's page then stays open instead of ending.
bool InstallIssuedCertificates(ws::ServiceContext& service, InstallationHost& host,
                               const std::vector<ws::CertificateRequest>& records, const InstallationOptions& options);

// The synchronisation's delivered certificates.
enum class DeliveryKind {
  // A queued request: the replaced certificate is named by thumbprintOldCert (else oldSerialNumber),
  // and the hash lists are signed after the install and their signatures reported.
  QueuedRequest,
  // The prepared-request worker's entry: the replaced certificate is named by thumbprint (else
  // oldSerialNumber); nothing is signed.
  PreparedRequest,
};

// requestType: the request's RequestType code, for the confirmation page.
void InstallDeliveredCertificate(ws::ServiceContext& service, InstallationHost& host,
                                 const ws::CertificateRequest& request, int requestType, DeliveryKind kind);
