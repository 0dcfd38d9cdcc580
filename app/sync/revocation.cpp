#include "app/sync/revocation.h"

#include "app/sync/certificate_report.h"
#include "core/log.h"
#include "core/service_enums.h"
#include "flows/service_pins.h"
#include "flows/so_pin_reset.h"
#include "flows/status_report.h"
#include "flows/token_certificates.h"
#include "token/cert_lookup.h"
#include "token/certificate_keys.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/token_lock.h"

namespace {

// True when every matching certificate has left the token; its keys go with it unless another
// certificate of the token is for the same key.
bool DeleteRevoked(const std::vector<TokenCertificate>& certificates, const ws::CertificateRequest& request) {
  const bool byThumbprint = request.thumbprint && !request.thumbprint->empty();
  const CertMatcher matches = byThumbprint ? MatchThumbprint(*request.thumbprint)
                                           : MatchSerial(request.serialNumber.value_or(std::wstring()));
  bool removed = true;
  for (const TokenCertificate& entry : certificates) {
    if (!matches(*entry.certificate)) continue;
    removed &= P11DeleteCertificateWithKeys(*entry.certificate);
    if (byThumbprint) break;
  }
  return removed;
}

}  // namespace

void RunRevocation(SyncRun& run, const ws::CertificateRequest& request) {
  if (!FindInReport(run.report, request.thumbprint, request.serialNumber)) return;
  if (!run.revocation) return;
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
      removed = DeleteRevoked(run.inputs.certificates, request);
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
