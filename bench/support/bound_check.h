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

// Prints "check: <what> = <figure> (bound <bound>): PASS|FAIL"; true when the figure is within the bound.
// The figure is a median of interleaved runs (a lower quartile where the machine's noise only ever adds
// to a run): noise is met with more runs, never with a looser bound.
bool CheckBound(const std::string& what, double figure, double bound);

// The median of the values (the upper one of an even count); the values must not be empty.
double Median(std::vector<double> values);

// The lower quartile of the values (the fourth smallest of 15); the values must not be empty.
double LowerQuartile(std::vector<double> values);

// The machine's load average over the last minute, as /proc/loadavg gives it.
std::string LoadAverage();

// Prints one line of figures as "figure: <text>" (printf format). The lines of "check: " and "figure: "
// are what `ctest -L benchmark` shows at its end.
void Figure(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace bench
