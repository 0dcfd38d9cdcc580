#include "platform/name_service_sources.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Adds the sources of a list ("files [NOTFOUND=return] ldap"): its words, the bracketed actions left out.
void AddSources(std::string_view list, std::vector<std::string>& sources) {
  std::size_t at = 0;
  while (at < list.size()) {
    if (kBlanks.find(list[at]) != std::string_view::npos) {
      ++at;
    } else if (list[at] == '[') {
      const std::size_t end = list.find(']', at);
      at = end == std::string_view::npos ? list.size() : end + 1;
    } else {
      const std::size_t end = std::min(list.find_first_of(" \t\r\v\f[", at), list.size());
      sources.emplace_back(list.substr(at, end - at));
      at = end;
    }
  }
}

}  // namespace

std::vector<std::string> NameServiceSources(std::string_view configuration, std::string_view database) {
  std::vector<std::string> sources;
  bool inDatabase = false;  // the last entry was the database's: an indented line without a name goes on with it
  while (!configuration.empty()) {
    const std::size_t end = std::min(configuration.find('\n'), configuration.size());
    std::string_view line = configuration.substr(0, end);
    configuration.remove_prefix(std::min(end + 1, configuration.size()));
    line = line.substr(0, line.find('#'));
    const bool indented = !line.empty() && kBlanks.find(line.front()) != std::string_view::npos;
    line = Trimmed(line);
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    const std::string_view name = colon == std::string_view::npos ? std::string_view() : Trimmed(line.substr(0, colon));
    if (!name.empty() && name.find_first_of(kBlanks) == std::string_view::npos) {
      inDatabase = SameIgnoringCase(name, database);
      if (inDatabase) AddSources(line.substr(colon + 1), sources);
    } else if (indented && inDatabase) {
      AddSources(line, sources);
    }
  }
  return sources;
}
