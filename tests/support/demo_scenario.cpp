/*
 * Reads the demo scenario JSON from the source tree and replaces every @DEMO_THUMBPRINT@ with the
 * thumbprint given, before parsing.
 */
#include "tests/support/demo_scenario.h"

#include <string_view>

#include "tests/support/build_values.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

nlohmann::json DemoScenario(const std::string& thumbprint) {
  constexpr std::string_view kPlaceholder = "@DEMO_THUMBPRINT@";
  std::string text = ReadFile(std::string(KW_SOURCE_DIR) + "/testbed/demo/demo_scenario.json");
  for (std::size_t at = text.find(kPlaceholder); at != std::string::npos; at = text.find(kPlaceholder, at)) {
    text.replace(at, kPlaceholder.size(), thumbprint);
  }
  // The replacement works on raw text before parsing, so the placeholder may stand anywhere in the
  // file.
  return nlohmann::json::parse(text);
}

}  // namespace testing_support
