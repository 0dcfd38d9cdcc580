#pragma once

#include <string>

#include "flows/flow_host.h"
#include "ws/service_context.h"
#include "ws/service_values.h"

// A certificate that the service delivered (a request whose certificate element holds text): the
// holder confirms it on CConfirmCertInfo, it goes onto the token beside its key, and the installation
// is reported with setStatusInfo. The certificate it replaces (deleteOldCertficate with a thumbprint,
// else a serial number) is removed only once the service has accepted the report: with its keys when
// no certificate left on the token is for them, as a certificate object alone when the new certificate
// is for the same key (a renewal that keeps its key). A report that fails in transport takes the new
// certificate off again and leaves the replaced one in place; a refused report leaves both.

// CConfirmCertInfo: the holder checks an issued certificate.
struct CertificateConfirmation {
  int requestType = 0;
  std::wstring customerType;  // certType; empty when the service sent none
  std::wstring certificate;   // PEM or base64 DER
};

// What the installation needs of its caller's window besides messages.
class InstallationHost : public FlowHost {
 public:
  // CConfirmCertInfo run modally; true only when the holder confirmed with OK (a page that could not
  // run, being open elsewhere, confirms nothing).
  virtual bool ConfirmCertificate(const CertificateConfirmation& values) = 0;
  // The certificate is on the token and its installation reported (m_bNoCertificate cleared).
  virtual void CertificateInstalled() = 0;
};

enum class DeliveryKind {
  // The synchronisation's queued request: the replaced certificate is named by thumbprintOldCert, and
  // the hash lists are signed and their signatures reported.
  QueuedRequest,
  // The prepared-request worker's entry: the replaced certificate is named by thumbprint; nothing is
  // signed.
  PreparedRequest,
};

// requestType: the request's RequestType code, for the confirmation page.
void InstallDeliveredCertificate(ws::ServiceContext& service, InstallationHost& host,
                                 const ws::CertificateRequest& request, int requestType, DeliveryKind kind);

// The certificate element with blanks, tabs and line ends trimmed at both ends; empty when absent.
std::wstring DeliveredCertificateText(const ws::CertificateRequest& request);
