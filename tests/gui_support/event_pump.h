#pragma once

#include <chrono>
#include <functional>

// Running the UI thread's events from a test (the test body itself runs on the UI thread).
namespace gui_test {

// Handles events for this long.
void PumpEvents(std::chrono::milliseconds duration = std::chrono::milliseconds(50));

// Handles events until done() holds or the limit passes; whether done() held.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace gui_test
