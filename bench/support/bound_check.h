#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

// Shows the runs as usual and keeps the real time per iteration of each, by name (the median when the
// benchmarks are repeated).
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // The median of the repetitions, else the single run; none when the benchmark did not run.
  std::optional<double> TimeOf(const std::string& name) const;
  bool failed() const { return m_failed; }

 private:
  std::map<std::string, double> m_times;
  bool m_failed = false;
};

// Takes "--noise_margin=<fraction>" out of the arguments (0 when absent): a run on a loaded machine may
// let a ratio exceed its bound by that fraction before the check fails.
double TakeNoiseMargin(int& argc, char** argv);

// Prints "check: <what> = <ratio> (bound <bound>[, with margin <allowed>]): PASS|FAIL"; true when it passes.
bool CheckRatio(const std::string& what, double ratio, double bound, double margin);

// Prints one line of figures as "figure: <text>" (printf format). The lines of "check: " and "figure: "
// are what `ctest -L benchmark` shows at its end.
void Figure(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace bench
