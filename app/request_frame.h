#pragma once

#include <string>

#include "ws/operations.h"
#include "ws/service_context.h"
#include "ws/service_values.h"

// The frame of the main window's service requests, for a worker: the call with the endpoint and the
// token serial of the main window, under the wait window ("290="), which closes before the service's
// refusal is shown. A transport failure or fault is only logged.
ws::CallResult CallInFrame(const std::string& endpoint, const std::wstring& tokenSerial, ws::Operation operation,
                           const ws::TokenWsRequest& request);
