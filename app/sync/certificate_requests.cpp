#include "app/sync/certificate_requests.h"

#include "app/sync/prepared_enrolment.h"
#include "app/sync/prepared_renewal.h"
#include "app/sync/queue_of_removed_token.h"
#include "app/sync/revocation.h"
#include "app/sync/sync_installation_host.h"
#include "core/lang_text.h"
#include "core/log.h"
#include "core/service_enums.h"
#include "flows/certificate_installation.h"
#include "flows/hash_list_signing.h"
#include "flows/serial_named_certificates.h"
#include "flows/status_report.h"
#include "platform/text_convert.h"
#include "token/cert_lookup.h"
#include "token/cert_names.h"

namespace {

// The certificate that signs the hash lists of a re-signing, as base64; empty when none is named or
// found.
std::wstring SigningCertificate(const ws::CertificateRequest& request) {
  const std::string found = request.certHashToSign ? FindCertByThumbprint(*request.certHashToSign)
                                                   : FindCertBySerial(*request.certSnToSign);
  return Utf8ToWide(found);
}

void ResignDocuments(SyncRun& run, const ws::CertificateRequest& request, RequestType code) {
  if (!(request.hashList || request.hashListAgreement) || !(request.certSnToSign || request.certHashToSign)) {
    WriteLog("hashList or certSnToSign {reSign GXN} is NULL");
    return;
  }
  const std::wstring certificate = SigningCertificate(request);
  if (certificate.empty()) {
    WriteLog("Not found cert with hashList or certSnToSign {reSign GXN}");
    return;
  }
  const CertificateConfirmation confirmation{code, request.certType.value_or(std::wstring()), certificate};
  if (run.pages.RunCertificateConfirmation(confirmation) != IDOK) return;  // only the holder's OK confirms

  const HashListSignatures signatures = SignHashLists(request);
  if (!signatures.allMade) {
    WriteLog("Re-signing not reported: a signature could not be made");
    return;
  }
  ws::CertificateRequest record;
  record.requestId = request.requestId;
  record.type = request.type;
  record.resigningConfirmationPaperEnabled = request.resigningConfirmationPaperEnabled;
  signatures.AddTo(record);
  ws::TokenWsRequest report;
  report.certificateRequests.push_back(std::move(record));
  if (SendStatusReport(run.service, run.host, report) == ReportOutcome::Accepted) {
    run.host.ShowMessage(LangText(L"814="), MB_ICONINFORMATION);
  }
}

// Without the old certificate's thumbprint the request names it by serial alone: the one certificate of
// the service's CAs with it, whose thumbprint the page and the renewal then name it by (its key, the
// prepared hash's signature, its removal).
void RunPreparedRenewal(SyncRun& run, const ws::CertificateRequest& request, RequestType code) {
  std::optional<PreparedRenewal> values = PreparedRenewalOf(request, code, run.inputs.endpoint, run.report);
  if (!values) return;
  if (!values->thumbprintOldCert || values->thumbprintOldCert->empty()) {
    const TokenCertificate* old =
        CertificateNamedBySerial(run.inputs.certificates, values->oldSerialNumber, ServiceCasOf(run));
    if (old == nullptr) return;
    values->thumbprintOldCert = Utf8ToWide(GetCertThumbprint(old->certificate->der()));
  }
  if (run.pages.RunPreparedRenewal(*values) == IDOK) run.host.SetTokenState(kTokenStateReady);
}

void RunCompensation(SyncRun& run, const ws::CertificateRequest& request) {
  // Only a request without a thumbprint names its certificate by serial alone.
  const IssuersMeant serviceCas =
      request.thumbprint && !request.thumbprint->empty() ? IssuersMeant{} : ServiceCasOf(run);
  const std::optional<CompensationRenewal> values =
      CompensationOf(request, run.inputs.endpoint, run.report, run.inputs.certificates, serviceCas);
  if (values && run.pages.RunCompensation(*values) == IDOK) run.host.SetTokenState(kTokenStateReady);
}

void RunRequest(SyncRun& run, const ws::CertificateRequest& request) {
  if (!request.type) return;
  const RequestType code = RequestTypeFromText(*request.type);
  if (request.resigningConfirmationPaperEnabled || request.resigningAgreementPaperEnabled) {
    ResignDocuments(run, request, code);
    return;
  }
  if (!DeliveredCertificateText(request).empty()) {
    SyncInstallationHost installation(run.host, run.pages);
    InstallDeliveredCertificate(run.service, installation, request, code, DeliveryKind::QueuedRequest);
    return;
  }
  switch (code) {
    case ISSUE:
    case REISSUE:
      if (const auto values = PreparedEnrolmentOf(request, code, run.inputs.endpoint)) {
        RunPreparedEnrolment(run.host, run.pages, *values);
      }
      break;
    case RENEWAL:
    case CHANGE_INFO:
      RunPreparedRenewal(run, request, code);
      break;
    case COMPENSATION:
      RunCompensation(run, request);
      break;
    case REVOKE:
      RunRevocation(run, request);
      break;
    default:
      break;
  }
}

}  // namespace

void RunCertificateRequests(SyncRun& run, const std::vector<ws::CertificateRequest>& requests) {
  run.queued = requests;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (QueueDroppedForRemovedToken(run.host, requests.size() - i)) return;
    RunRequest(run, requests[i]);
  }
}
