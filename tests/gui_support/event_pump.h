#pragma once

#include <chrono>
#include <functional>

// Running the UI thread's events from a test (the test body itself runs on the UI thread).
namespace gui_test {

// Handles events for this long.
void PumpEvents(std::chrono::milliseconds duration = std::chrono::milliseconds(50));

// How long a wait for a condition goes on before the test calls it a failure: a guard against a wait
// that would never end, far beyond what the condition takes on a busy machine (the suite runs many GUI
// tests at once on one display beside a CPU burner on every core), never a bound on the program's time.
inline constexpr std::chrono::seconds kConditionLimit{60};

// Handles events until done() holds or the limit passes; whether done() held.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kConditionLimit);

}  // namespace gui_test
