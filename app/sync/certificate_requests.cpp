#include "app/sync/certificate_requests.h"

#include "app/sync/prepared_enrolment.h"
#include "app/sync/prepared_renewal.h"
#include "app/sync/queue_of_removed_token.h"
#include "app/sync/revocation.h"
#include "app/sync/sync_installation_host.h"
#include "core/base64.h"
#include "core/lang_text.h"
#include "core/log.h"
#include "core/service_enums.h"
#include "flows/certificate_installation.h"
#include "flows/certificate_meant.h"
#include "flows/delivered_certificate.h"
#include "flows/hash_list_signing.h"
#include "flows/status_report.h"
#include "platform/text_convert.h"

namespace {

// The re-signing's signer is named once: the certificate the holder confirms is the one that signs.
void ResignDocuments(SyncRun& run, const ws::CertificateRequest& request, RequestType code) {
  if (!(request.hashList || request.hashListAgreement) || !(request.certSnToSign || request.certHashToSign)) {
    WriteLog("hashList or certSnToSign {reSign GXN} is NULL");
    return;
  }
  const CertContextPtr signer = HashListSigner(request, ServiceCasWhenNeeded(run));
  if (!signer) {
    WriteLog("Not found cert with hashList or certSnToSign {reSign GXN}");
    return;
  }
  const CertificateConfirmation confirmation{code, request.certType.value_or(std::wstring()),
                                             Utf8ToWide(Base64EncodeStd(signer->der()))};
  if (run.pages.RunCertificateConfirmation(confirmation) != IDOK) return;  // only the holder's OK confirms

  const HashListSignatures signatures = SignHashLists(request, signer.get());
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

// A request that names no certificate of the token (flows/certificate_meant.h) opens no page: it is left
// for a later synchronisation.
const TokenCertificate* Named(const TokenCertificate* named) {
  if (named == nullptr) WriteLog("The request is left for a later synchronisation: it names no certificate to renew");
  return named;
}

// The page opens only for the certificate the service means, named as every request names it: by its old
// thumbprint where the service sent one (gone from the token: no page, no key used), else by its old
// serial among the service's CAs. The page, and the renewal it runs, get the names as the service sent
// them, with the service's CAs the run learned.
void RunPreparedRenewal(SyncRun& run, const ws::CertificateRequest& request, RequestType code) {
  std::optional<PreparedRenewal> values = PreparedRenewalOf(request, code, run.inputs.endpoint);
  if (!values) return;
  const CertificateNaming naming{values->thumbprintOldCert.value_or(std::wstring()), values->oldSerialNumber};
  if (Named(CertificateMeant(run.inputs.certificates, naming, ServiceCasWhenNeeded(run))) == nullptr) return;
  values->serviceCas = ServiceCasLearned(run);
  if (run.pages.RunPreparedRenewal(*values) == IDOK) run.host.SetTokenState(kTokenStateReady);
}

// The compensation renews the certificate of the thumbprint alone, else of the serial among the
// service's CAs; its prompt gets the names as the service sent them.
void RunCompensation(SyncRun& run, const ws::CertificateRequest& request) {
  std::optional<CompensationRenewal> values = CompensationOf(request, run.inputs.endpoint);
  if (!values) return;
  const CertificateNaming naming{values->thumbprint, values->oldSerialNumber};
  const TokenCertificate* renewed =
      Named(CertificateMeant(run.inputs.certificates, naming, ServiceCasWhenNeeded(run)));
  if (renewed == nullptr) return;
  values->message = CompensationPrompt(renewed->commonName, values->oldSerialNumber, *renewed->certificate);
  values->serviceCas = ServiceCasLearned(run);
  if (run.pages.RunCompensation(*values) == IDOK) run.host.SetTokenState(kTokenStateReady);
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
