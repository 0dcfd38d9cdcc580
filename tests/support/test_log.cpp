/*
 * Reads the program's current log file for tests: as whole text, as its size, or from a byte
 * offset onward, and counts how often a text occurs in it.
 */
#include "tests/support/test_log.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/log.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

std::string TodayLogText() {
  const std::string path = CurrentLogFilePath();
  // A log with no path or no file yet gives empty text instead of failing.
  return path.empty() || !std::filesystem::exists(path) ? std::string() : ReadFile(path);
}

std::size_t TodayLogSize() {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(CurrentLogFilePath(), error);
  // A missing file sets the error code and gives size 0.
  return error ? 0 : static_cast<std::size_t>(size);
}

std::string TodayLogTextFrom(std::size_t offset) {
  std::ifstream file(CurrentLogFilePath(), std::ios::binary);
  // A seek that fails, as on a file that cannot be opened, gives empty text.
  if (!file.seekg(static_cast<std::streamoff>(offset))) return {};
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int CountInLog(const std::string& text) {
  const std::string log = TodayLogText();
  int count = 0;
  // Each search resumes past the whole match, so matches never overlap: "aa" in "aaaa" is found at
  // 0 and 2, counting 2.
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
  return count;
}

}  // namespace testing_support
