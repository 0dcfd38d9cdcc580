#include "platform/settings.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>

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
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      inSection = trimmed.substr(1, trimmed.size() - 2) == section;
      continue;
    }
    if (!inSection) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (Trim(std::string_view(line).substr(0, eq)) == name) return line.substr(eq + 1);
  }
  return std::nullopt;
}

}  // namespace settings
