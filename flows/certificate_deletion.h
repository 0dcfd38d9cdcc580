#pragma once

#include <optional>
#include <string>

#include "core/pin_transport.h"
#include "flows/flow_host.h"
#include "ws/service_context.h"

// The deletion of one token certificate: a six-digit code that the service mails to the subscriber,
// the code typed back, the certificate (and its keys when nothing else on the token uses them) taken
// off the token, the removal reported to the service.

// What the deletion needs of the page that runs it. Every call comes from the flow's worker.
class CertificateDeletionHost : public FlowHost {
 public:
  // The code the holder typed; none when the prompt was cancelled or closed.
  virtual std::optional<SecretText> AskForCode() = 0;
  // The removal report, under the page's wait window.
  virtual ws::CallResult CallWhileWaiting(ws::ServiceContext& service, ws::Operation operation,
                                          const ws::TokenWsRequest& request) = 0;
  // The certificate has left the token: what shows the token's certificates follows it now, and the
  // holder hears how the deletion ends, whatever became of the page meanwhile.
  virtual void CertificateRemoved() = 0;
};

// Copies taken when Delete is pressed: later changes on the page do not reach a running deletion.
struct CertificateDeletion {
  std::string endpoint;
  std::wstring tokenSerial;
  std::string certificateDer;  // the chosen certificate, deleted by value
  std::wstring thumbprint;
  SecretText code;  // never logged; wiped when the deletion is done
};

struct CertificateDeletionResult {
  bool deleted = false;    // the certificate has left the token: the page reads the token again
  bool closePage = false;  // the page closes (ended as cancelled)
};

CertificateDeletionResult DeleteCertificate(CertificateDeletionHost& host, const CertificateDeletion& deletion);
