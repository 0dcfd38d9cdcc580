#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "testbed/service/scenario.h"

namespace testsvc {

// A scenario from its JSON form (see README.md here). Each "${name}" in a file's text is replaced by
// the value of that name in substitutions. Throws std::invalid_argument naming what is wrong.
Scenario ScenarioFromJson(const nlohmann::json& json, const std::map<std::string, std::string>& substitutions);

}  // namespace testsvc
