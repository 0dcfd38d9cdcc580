#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace testing_support {

// The demo's scenario as scripts/run serves it: the record of the demo certificate names the thumbprint
// given, as that of the demo token's certificate.
nlohmann::json DemoScenario(const std::string& thumbprint);

}  // namespace testing_support
