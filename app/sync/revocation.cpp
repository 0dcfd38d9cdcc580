#include "app/sync/revocation.h"

#include <vector>

#include "core/log.h"
#include "core/service_enums.h"
#include "flows/certificate_meant.h"
#include "flows/service_pins.h"
#include "flows/so_pin_reset.h"
#include "flows/status_report.h"
#include "flows/token_certificates.h"
#include "token/certificate_keys.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/token_lock.h"

namespace {

// The certificates of the run's list that the request names (flows/certificate_meant.h): by thumbprint
// that one alone, when it carries the serial number sent beside it; only without a thumbprint, by serial
// number every certificate with it from the one service CA that has any. None when it names no
// certificate of the token that may be taken: the certificate it meant is gone, or is not known for sure.
std::vector<const TokenCertificate*> RevokedCertificates(SyncRun& run, const ws::CertificateRequest& request) {
  const CertificateNaming naming{request.thumbprint.value_or(std::wstring()),
                                 request.serialNumber.value_or(std::wstring())};
  return CertificatesMeant(run.inputs.certificates, naming, ServiceCasWhenNeeded(run),
                           SerialReach::EveryCertificateOfTheIssuer);
}

// True when every revoked certificate has left the token; its keys go with it unless another
// certificate of the token is for the same key.
bool DeleteRevoked(const std::vector<const TokenCertificate*>& revoked) {
  bool removed = true;
  for (const TokenCertificate* entry : revoked) removed &= P11DeleteCertificateWithKeys(*entry->certificate);
  return removed;
}

}  // namespace

void RunRevocation(SyncRun& run, const ws::CertificateRequest& request) {
  if (!run.revocation) return;
  const std::vector<const TokenCertificate*> revoked = RevokedCertificates(run, request);
  if (revoked.empty()) {
    WriteLog("The revocation is left for a later synchronisation: it names no certificate to take");
    return;
  }
  const std::optional<ServicePins> pins = DecipherServicePins(*run.revocation, NewPinField::UserPin);
  if (!pins) return;
  const SecretText& userPin = pins->newPin;
  if (RunSoPinOperation(run.host, SoPinOperation::ResetUserPin, pins->soPin, userPin) != SoPinOutcome::Done) return;
  bool removed = false;
  {
    TokenLock lock;
    P11Logout();
    // Without the login the private keys are out of sight: nothing is removed then.
    if (P11LoginUser(userPin.str()) == CKR_OK) {
      removed = DeleteRevoked(revoked);
    } else {
      WriteLog("The revoked certificate stays: the login with the new user PIN failed");
    }
    P11Logout();
  }
  // The service is told of the revocation only once the certificate has left the token.
  if (!removed) {
    WriteLog("The revoked certificate could not be removed; the revocation is not reported");
    return;
  }
  if (run.report.size() == 1) run.host.MarkNoCertificate();

  ws::CertificateRequest record;
  record.requestId = request.requestId;
  record.type = RequestTypeToText(REVOKE);
  ws::TokenWsRequest report;
  report.certificateRequests.push_back(std::move(record));
  SendStatusReport(run.service, run.host, report);
}
