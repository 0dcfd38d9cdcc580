#include "platform/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/file_bytes.h"

namespace settings {
namespace {

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// The settings hold secrets: say so once when the file is open to other users.
void WarnIfReadableByOthers(const std::filesystem::path& path) {
  static std::atomic<bool> warned{false};
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0 && !warned.exchange(true)) {
    std::fprintf(stderr, "warning: settings file %s can be read by other users\n", path.c_str());
  }
}

std::atomic<std::uint64_t> g_writes{0};

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The section's header text, when the trimmed line is a header.
std::optional<std::string_view> SectionOf(std::string_view trimmed) {
  if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return std::nullopt;
  return trimmed.substr(1, trimmed.size() - 2);
}

// The file's text with every line of the value dropped and, when given, the value in the place of
// its first line (else at its section's end, or in a new section at the file's end). The lines keep
// the file's line ends.
std::string WithValue(const std::string& text, std::string_view section, std::string_view name,
                      std::optional<std::string_view> value) {
  const std::string_view lineEnd = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  const std::string valueLine = value ? std::string(name) + '=' + std::string(*value) : std::string();
  std::vector<std::string_view> lines;
  std::optional<std::size_t> sectionEnd;  // where a value new to the section goes
  bool placed = false;
  bool inSection = false;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = std::string_view(text).substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string_view trimmed = Trim(line);
    if (const auto header = SectionOf(trimmed)) {
      inSection = *header == section;
      lines.push_back(line);
      if (inSection) sectionEnd = lines.size();
      continue;
    }
    const bool isValue = inSection && !trimmed.empty() && trimmed.front() != ';' && trimmed.front() != '#';
    const std::size_t eq = line.find('=');
    if (isValue && eq != std::string_view::npos && Trim(line.substr(0, eq)) == name) {
      if (value && !placed) lines.push_back(valueLine);
      placed = true;
    } else {
      lines.push_back(line);
    }
    if (isValue) sectionEnd = lines.size();
  }
  const std::string header = '[' + std::string(section) + ']';
  if (value && !placed) {
    if (sectionEnd) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), valueLine);
    } else {
      lines.push_back(header);
      lines.push_back(valueLine);
    }
  }
  std::string rewritten;
  for (const std::string_view line : lines) (rewritten += line) += lineEnd;
  return rewritten;
}

bool Rewrite(std::string_view section, std::string_view name, std::optional<std::string_view> value) {
  const std::string path = SettingsFilePath().string();
  std::string text;
  if (::access(path.c_str(), F_OK) == 0) {
    std::optional<std::string> read = ReadFileBytes(path);
    if (!read) return false;  // a file that cannot be read is not written over
    text = std::move(*read);
  } else {
    // The settings hold secrets: a new file is its owner's only (the replacement keeps its mode).
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0) return false;
    ::close(made);
  }
  if (!ReplaceFileWhole(path, WithValue(text, section, name, value))) return false;
  g_writes.fetch_add(1, std::memory_order_release);
  return true;
}

}  // namespace

std::filesystem::path SettingsFilePath() {
  if (const char* env = std::getenv("ZEL_KEYWARD_SETTINGS"); env && *env) return env;
  if (const char* home = std::getenv("HOME"); home && *home) {
    std::filesystem::path user = std::filesystem::path(home) / ".config/zel-keyward/settings.ini";
    std::error_code ec;
    if (std::filesystem::exists(user, ec)) return user;
  }
  return "/etc/zel-keyward/settings.ini";
}

std::optional<std::string> Read(std::string_view section, std::string_view name) {
  const auto path = SettingsFilePath();
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  WarnIfReadableByOthers(path);

  bool inSection = false;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') continue;
    if (const auto header = SectionOf(trimmed)) {
      inSection = *header == section;
      continue;
    }
    if (!inSection) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (Trim(std::string_view(line).substr(0, eq)) == name) return line.substr(eq + 1);
  }
  return std::nullopt;
}

bool Write(std::string_view section, std::string_view name, std::string_view value) {
  return Rewrite(section, name, value);
}

bool Remove(std::string_view section, std::string_view name) { return Rewrite(section, name, std::nullopt); }

Stamp CurrentStamp() {
  // The writes first: a value read after taking the stamp is at least as new as the stamp says.
  Stamp stamp{.writes = g_writes.load(std::memory_order_acquire), .namedFile = EnvironmentValue("ZEL_KEYWARD_SETTINGS")};
  if (stamp.namedFile.empty()) stamp.namedFile = EnvironmentValue("HOME") + "/.config/zel-keyward/settings.ini";
  return stamp;
}

}  // namespace settings
