#include "app/sync/prepared_requests.h"

#include <exception>

#include "app/sync/prepared_enrolment.h"
#include "app/sync/queue_of_removed_token.h"
#include "app/sync/sync_installation_host.h"
#include "core/lang_text.h"
#include "core/log.h"
#include "core/service_enums.h"
#include "flows/certificate_installation.h"
#include "flows/delivered_certificate.h"
#include "flows/status_report.h"
#include "ws/service_context.h"

namespace {

void HandleEntry(ws::ServiceContext& service, TokenSyncHost& host, SyncPages& pages, const std::string& endpoint,
                 const ws::CertificateRequest& entry) {
  if (!entry.type) return;
  const RequestType code = RequestTypeFromText(*entry.type);
  if (!DeliveredCertificateText(entry).empty()) {
    SyncInstallationHost installation(host, pages);
    InstallDeliveredCertificate(service, installation, entry, code, DeliveryKind::PreparedRequest);
    return;
  }
  if (!entry.sessionId) return;
  if (const auto values = PreparedEnrolmentOf(entry, code, endpoint)) RunPreparedEnrolment(host, pages, *values);
}

void FetchAndHandle(const PreparedRequestInputs& inputs, TokenSyncHost& host, SyncPages& pages) {
  ws::ServiceContext service(inputs.endpoint, inputs.tokenSerial);
  ws::TokenWsRequest request;
  request.otp = inputs.authCode;
  ws::CallResult result;
  {
    const std::unique_ptr<SyncWaitWindow> wait = host.ShowWaitWindow();
    result = service.Call(ws::Operation::GetRequest, request, ws::Reporting{.logFailure = true, .showRefusal = false});
  }
  if (result.failed()) {
    host.ShowMessage(LangText(L"305="), MB_ICONERROR);
    return;
  }
  if (!result.response) return;
  if (result.refused()) {
    ShowServiceRefusal(host, *result.response);
    return;
  }
  const std::vector<ws::CertificateRequest>& entries = result.response->certificateRequests;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (QueueDroppedForRemovedToken(host, entries.size() - i)) return;
    HandleEntry(service, host, pages, inputs.endpoint, entries[i]);
  }
}

}  // namespace

int RunPreparedRequests(const PreparedRequestInputs& inputs, TokenSyncHost& host, SyncPages& pages) {
  try {
    FetchAndHandle(inputs, host, pages);
  } catch (const std::exception& e) {
    WriteLog("Prepared requests ended: %s", e.what());
  } catch (...) {
    WriteLog("Prepared requests ended: unknown exception");
  }
  return 0;
}
