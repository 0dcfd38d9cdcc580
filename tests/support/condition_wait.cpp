/*
 * Polls a condition every 5 ms until it holds or kConditionLimit passes. On top of that it builds
 * a wait for a file whose writer marks its end.
 */
#include "tests/support/condition_wait.h"

#include <thread>

#include "tests/support/temp_dir.h"

namespace testing_support {

bool WaitUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + kConditionLimit;
  while (!done()) {
    // done() is always checked before the clock, so a condition that already holds is never
    // reported as a failure.
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::string AwaitFileEndingWith(const std::filesystem::path& path, std::string_view ending) {
  std::string text;
  WaitUntil([&] {
    // A missing file leaves text as it was, empty at first, so the wait goes on until the writer
    // creates the file.
    if (std::filesystem::exists(path)) text = ReadFile(path);
    return text.ends_with(ending);
  });
  return text;
}

}  // namespace testing_support
