#pragma once

#include <string>

namespace testing_support {

// The text of today's log file in the test's private folder; empty when nothing was logged.
std::string TodayLogText();

// How often the text stands in today's log.
int CountInLog(const std::string& text);

}  // namespace testing_support
