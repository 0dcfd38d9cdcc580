#pragma once

#include <chrono>
#include <functional>

// A test's wait for what another thread or process brings about, on a thread that handles no events
// (a GUI test's UI thread runs its events meanwhile with gui_test::PumpUntil).
namespace testing_support {

// How long a wait for a condition goes on before the test calls it a failure: a guard against a wait
// that would never end, far beyond what the condition takes on a busy machine (the suite runs many
// tests at once beside a CPU burner on every core), never a bound on the program's time.
inline constexpr std::chrono::seconds kConditionLimit{60};

// Checks done() until it holds or kConditionLimit passes; whether it held. A test fails on false.
bool WaitUntil(const std::function<bool()>& done);

}  // namespace testing_support
