#include "tests/support/test_log.h"

#include <filesystem>

#include "core/log.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

std::string TodayLogText() {
  const std::string path = CurrentLogFilePath();
  return path.empty() || !std::filesystem::exists(path) ? std::string() : ReadFile(path);
}

int CountInLog(const std::string& text) {
  const std::string log = TodayLogText();
  int count = 0;
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
  return count;
}

}  // namespace testing_support
