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
  // Each repetition's time, in the order of the repetitions; empty when the benchmark did not run.
  std::vector<double> RepetitionsOf(const std::string& name) const;
  bool failed() const { return m_failed; }

 private:
  std::map<std::string, double> m_times;
  std::map<std::string, std::vector<double>> m_repetitions;
  bool m_failed = false;
};

// Prints "check: <what> = <figure> (bound <bound>): PASS|FAIL"; true when the figure is within the bound.
// Noise is met with the rounds' pairing and more rounds, never with a looser bound.
bool CheckBound(const std::string& what, double figure, double bound);

// Prints a figure of the clock that checks nothing, as the holder feels it: "figure: <what>: lowest <l>,
// median <m>, highest <h> of the <n> rounds' ratios (goal <goal>)"; each ratio the program's over its
// floor's in the same round. The instruction checks judge the work; the clock's ratios move with the
// machine's moments by more than a goal's distance, so they are shown, with their spread, not judged.
void RatioFigure(const std::string& what, const std::vector<double>& ratios, const std::string& goal);

// Each pair's ratio of one side's value to the other's, in the order of the pairs.
std::vector<double> PairRatios(const std::vector<double>& program, const std::vector<double>& floor);

// The median of the values (the upper one of an even count); the values must not be empty.
double Median(std::vector<double> values);

// The values as "a, b, c", each with the given number of decimals.
std::string Joined(const std::vector<double>& values, int decimals);

// The machine's load average over the last minute, as /proc/loadavg gives it.
std::string LoadAverage();

// Prints one line of figures as "figure: <text>" (printf format). The lines of "check: " and "figure: "
// are what `ctest -L benchmark` shows at its end.
void Figure(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace bench
