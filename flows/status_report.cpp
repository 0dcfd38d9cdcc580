/*
 * Sends setStatusInfo and sorts the result into failed, unanswered, refused or accepted. Of these,
 * only a refusal is shown here.
 */
#include "flows/status_report.h"

#include "ws/shown_message.h"

ReportOutcome SendStatusReport(ws::ServiceContext& service, FlowHost& host, const ws::TokenWsRequest& request) {
  const ws::CallResult result =
      service.Call(ws::Operation::SetStatusInfo, request, ws::Reporting{.logFailure = true, .showRefusal = false});
  if (result.failed()) return ReportOutcome::Failed;
  if (!result.response) return ReportOutcome::NoAnswer;
  if (result.refused()) {
    ShowServiceRefusal(host, *result.response);
    return ReportOutcome::Refused;
  }
  return ReportOutcome::Accepted;
}

void ShowServiceRefusal(FlowHost& host, const ws::TokenWsResponse& response) {
  host.ShowError(ws::ShownMessage(response));
}
