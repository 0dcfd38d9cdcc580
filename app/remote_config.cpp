#include "app/remote_config.h"

#include <algorithm>
#include <climits>

namespace {

constexpr std::wstring_view kBlanks = L" \t\r\n";

}  // namespace

std::optional<std::wstring> FindConfigValue(std::wstring_view text, std::wstring_view key) {
  const std::size_t at = text.find(key);
  if (at == std::wstring_view::npos) return std::nullopt;
  std::wstring_view value = text.substr(at + key.size());
  value = value.substr(0, value.find(L'\n'));
  const std::size_t first = value.find_first_not_of(kBlanks);
  if (first == std::wstring_view::npos) return std::wstring();
  return std::wstring(value.substr(first, value.find_last_not_of(kBlanks) - first + 1));
}

int ReadConfigInteger(std::wstring_view value) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < value.size() && (value[pos] == L'+' || value[pos] == L'-')) negative = value[pos++] == L'-';
  // Saturate rather than overflow; the negative side reaches one further.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long number = 0;
  for (; pos < value.size() && value[pos] >= L'0' && value[pos] <= L'9'; ++pos) {
    number = std::min(number * 10 + (value[pos] - L'0'), limit);
  }
  return static_cast<int>(negative ? -number : number);
}

RemoteConfig ParseRemoteConfig(std::wstring_view text) {
  RemoteConfig config;
  config.id06 = FindConfigValue(text, L"ID06=");
  config.id01 = FindConfigValue(text, L"ID01=");
  config.id04 = FindConfigValue(text, L"ID04=");
  config.id05 = FindConfigValue(text, L"ID05=");
  config.id07 = FindConfigValue(text, L"ID07=");
  config.id08 = FindConfigValue(text, L"ID08=");
  config.id09 = FindConfigValue(text, L"ID09=");
  config.id11 = FindConfigValue(text, L"ID11=");
  config.id22 = FindConfigValue(text, L"ID22=");
  config.id32 = FindConfigValue(text, L"ID32=");
  return config;
}
