#pragma once

#include <cstddef>
#include <string>

namespace testing_support {

// The text of today's log file in the test's private folder; empty when nothing was logged.
std::string TodayLogText();
// Its length so far, and what was logged after that length: a test that runs its work many times reads
// only what each run added.
std::size_t TodayLogSize();
std::string TodayLogTextFrom(std::size_t offset);

// How often the text stands in today's log.
int CountInLog(const std::string& text);

}  // namespace testing_support
