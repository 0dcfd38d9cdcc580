#pragma once

#include <nlohmann/json.hpp>

#include "ws/service_values.h"

// The service records as JSON, member names as on the wire: texts as strings, times as seconds since
// 1970, bytes as base64 text, absent members left out. Reading refuses members the record does not
// have, so that a misspelt name in a scenario does not pass unnoticed. A text member may also be given
// as {"pin": "1234", "prefix": "..."}: the PIN in the service's PIN transport form.
namespace testsvc {

void FromJson(const nlohmann::json& json, ws::TokenWsResponse& value);
void FromJson(const nlohmann::json& json, ws::TokenWsRequest& value);

nlohmann::ordered_json ToJson(const ws::TokenWsRequest& value);
nlohmann::ordered_json ToJson(const ws::TokenWsResponse& value);

}  // namespace testsvc
