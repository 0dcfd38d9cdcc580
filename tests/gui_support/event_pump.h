#pragma once

#include <chrono>
#include <functional>

#include "tests/support/condition_wait.h"

// Running the UI thread's events from a test (the test body itself runs on the UI thread).
namespace gui_test {

// Handles events for this long.
void PumpEvents(std::chrono::milliseconds duration = std::chrono::milliseconds(50));

// The suite's one guard limit for a wait for a condition.
using testing_support::kConditionLimit;

// Handles events until done() holds or the limit passes; whether done() held.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kConditionLimit);

}  // namespace gui_test
