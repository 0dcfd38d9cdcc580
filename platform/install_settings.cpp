#include "platform/install_settings.h"

#include <charconv>

#include "platform/settings.h"

namespace install {

std::string Get(std::string_view name) { return settings::Read(kSection, name).value_or(std::string()); }

long GetNumber(std::string_view name, long fallback) {
  const std::string text = Get(name);
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return (ec == std::errc() && end == text.data() + text.size() && !text.empty()) ? value : fallback;
}

}  // namespace install
