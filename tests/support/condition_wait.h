#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// A test's wait for what another thread or process brings about, on a thread that handles no events
// (a GUI test's UI thread runs its events meanwhile with gui_test::PumpUntil).
namespace testing_support {

// How long a wait for a condition goes on before the test calls it a failure: a guard against a wait
// that would never end, far beyond what the condition takes on a busy machine (the suite runs many
// tests at once beside a CPU burner on every core), never a bound on the program's time.
inline constexpr std::chrono::seconds kConditionLimit{60};

// How long a test's peer stalls or trickles when only the program's own cut (a stop, a time-out) may
// end the call: far longer than any test run, so that a call that ends at all shows the cut worked.
inline constexpr std::chrono::hours kLongerThanAnyRun{24};

// Checks done() until it holds or kConditionLimit passes; whether it held. A test fails on false.
bool WaitUntil(const std::function<bool()>& done);

// The text of a file another process writes, once it ends with the ending (the writer has finished), or
// what the file held when kConditionLimit passed (empty when there was none).
std::string AwaitFileEndingWith(const std::filesystem::path& path, std::string_view ending);

}  // namespace testing_support
