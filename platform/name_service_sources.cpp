#include "platform/name_service_sources.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace {

constexpr std::string_view kLocalFiles = "files";
constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::array<std::string_view, 4> kStatuses = {"SUCCESS", "UNAVAIL", "NOTFOUND", "TRYAGAIN"};
constexpr std::array<std::string_view, 3> kActions = {"RETURN", "CONTINUE", "MERGE"};

bool IsBlank(char c) { return kBlanks.find(c) != std::string_view::npos; }

// Read alike in every locale: a blank or printable ASCII.
bool IsPlain(char c) { return IsBlank(c) || (c > ' ' && c < '\x7f'); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

bool IsOneOf(std::string_view word, const auto& known) {
  return std::ranges::any_of(known, [word](std::string_view one) { return SameIgnoringCase(word, one); });
}

// Reads a line's parts from its start on.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : m_line(line) {}

  bool AtEnd() const { return m_at == m_line.size(); }
  bool At(char c) const { return !AtEnd() && m_line[m_at] == c; }
  void Skip() { ++m_at; }
  void SkipWhile(auto isSkipped) {
    while (!AtEnd() && isSkipped(m_line[m_at])) ++m_at;
  }
  void SkipBlanks() { SkipWhile(IsBlank); }
  // What lies up to the first of ends (or a blank), which is not taken.
  std::string_view WordBefore(std::string_view ends) {
    const std::size_t start = m_at;
    SkipWhile([ends](char c) { return !IsBlank(c) && ends.find(c) == std::string_view::npos; });
    return m_line.substr(start, m_at - start);
  }

 private:
  std::string_view m_line;
  std::size_t m_at = 0;
};

// Takes an action block ("[NOTFOUND=return]", "[ !UNAVAIL = return ]", "[SUCCESS=merge TRYAGAIN=return]")
// at '[' as the C library reads one; false when it would not read one there.
bool TakeActionBlock(LineReader& list) {
  list.Skip();
  list.SkipBlanks();
  do {
    if (list.At('!')) list.Skip();
    if (!IsOneOf(list.WordBefore("=]"), kStatuses)) return false;
    list.SkipBlanks();
    if (!list.At('=')) return false;
    list.Skip();
    list.SkipBlanks();
    if (!IsOneOf(list.WordBefore("=]"), kActions)) return false;
    list.SkipBlanks();
  } while (!list.At(']'));
  list.Skip();
  return true;
}

// The sources of a list ("files [NOTFOUND=return] ldap"), the action blocks left out; nothing when the C
// library's reading of it is unclear.
std::optional<std::vector<std::string_view>> SourcesOf(LineReader& list) {
  std::vector<std::string_view> sources;
  for (list.SkipBlanks(); !list.AtEnd(); list.SkipBlanks()) {
    const std::string_view source = list.WordBefore("[");
    if (source.empty()) return std::nullopt;  // an action block with no source before it
    sources.push_back(source);
    list.SkipBlanks();
    if (list.At('[') && !TakeActionBlock(list)) return std::nullopt;
  }
  return sources;
}

struct Database {
  std::string_view name;
  bool mustBeNamed;  // else it follows another
  bool named = false;
  std::optional<std::string> why;  // the first line of it that names another source than local files, or none
};

std::string Joined(const std::vector<std::string_view>& words) {
  std::string joined;
  for (const std::string_view word : words) joined.append(joined.empty() ? "" : " ").append(word);
  return joined;
}

void Read(Database& database, const std::vector<std::string_view>& sources) {
  database.named = true;
  if (database.why) return;
  if (sources.empty()) {
    database.why = "names no source for " + std::string(database.name);
  } else if (!std::ranges::all_of(sources, [](std::string_view source) { return source == kLocalFiles; })) {
    database.why = "names \"" + Joined(sources) + "\" for " + std::string(database.name) +
                   ", and only local files can be read whole";
  }
}

}  // namespace

std::optional<std::string> WhyNotLocalFilesAlone(std::string_view configuration) {
  std::array<Database, 3> databases = {{{"passwd", true, false, std::nullopt},
                                         {"group", true, false, std::nullopt},
                                         {"initgroups", false, false, std::nullopt}}};
  for (int number = 1; !configuration.empty(); ++number) {
    const std::size_t end = std::min(configuration.find('\n'), configuration.size());
    LineReader line(configuration.substr(0, end));
    const bool plain = std::ranges::all_of(configuration.substr(0, end), IsPlain);
    configuration.remove_prefix(std::min(end + 1, configuration.size()));
    line.SkipBlanks();
    if (line.AtEnd() || line.At('#')) continue;
    const std::string_view name = line.WordBefore(":");
    line.SkipWhile([](char c) { return IsBlank(c) || c == ':'; });
    const std::optional<std::vector<std::string_view>> sources = plain ? SourcesOf(line) : std::nullopt;
    if (!sources) {
      return "has a line that the C library may not read as it is written (line " + std::to_string(number) + ")";
    }
    for (Database& database : databases) {
      if (SameIgnoringCase(name, database.name)) Read(database, *sources);
    }
  }
  for (const Database& database : databases) {
    if (database.why) return database.why;
    if (database.mustBeNamed && !database.named) return "names no source for " + std::string(database.name);
  }
  return std::nullopt;
}
