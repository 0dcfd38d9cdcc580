#include "testbed/token/common/bed_environment.h"

#include <cstdlib>
#include <string>

namespace tokenbed {

std::optional<std::filesystem::path> PathFromEnv(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::filesystem::path(value);
}

int PinTriesFromEnv(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr) return kDefaultPinTries;
  char* end = nullptr;
  const long tries = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || tries < 1 || tries > 255) return kDefaultPinTries;
  return static_cast<int>(tries);
}

}  // namespace tokenbed
