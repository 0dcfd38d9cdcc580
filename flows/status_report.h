#pragma once

#include "flows/flow_host.h"
#include "ws/service_context.h"

// setStatusInfo for one completed operation. A failed call is logged ("Error communication with WS.
// ErrorCode = %i") and a refusal shown with the service's responseMessage (error icon); the caller
// decides what an accepted report shows.
enum class ReportOutcome {
  Failed,    // transport failure or SOAP Fault
  NoAnswer,  // an answer without its "return" record
  Refused,
  Accepted,
};

ReportOutcome SendStatusReport(ws::ServiceContext& service, FlowHost& host, const ws::TokenWsRequest& request);

// A refused answer's responseMessage (absent: empty) in a message box with the error icon.
void ShowServiceRefusal(FlowHost& host, const ws::TokenWsResponse& response);
