/*
 * Helpers for the lines a benchmark prints and the figures it checks. `RecordingReporter` prints
 * as the console reporter does and records, by benchmark name, each run's real time and each
 * repetition's time. The free functions take medians and per-pair ratios, and print the "check:"
 * and "figure:" lines.
 */
#include "bench/support/bound_check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <fstream>

namespace bench {

void RecordingReporter::ReportRuns(const std::vector<Run>& runs) {
  // The base class prints first, so the console output is the same as without recording.
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // One errored run marks the whole report as failed, and its time is not recorded.
    if (run.error_occurred) {
      m_failed = true;
      continue;
    }
    const bool aggregate = run.run_type == Run::RT_Aggregate;
    // Plain runs and the median aggregate are stored; mean and stddev aggregates are dropped. An
    // aggregate's `benchmark_name()` carries a "_median" suffix, which is why `TimeOf` looks that
    // key up first.
    if (!aggregate || run.aggregate_name == "median") m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    // Only plain runs are kept as repetitions, in the order they are reported.
    if (!aggregate) m_repetitions[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
  }
}

std::optional<double> RecordingReporter::TimeOf(const std::string& name) const {
  // A repeated benchmark stores each repetition under its plain name, so the median key must come
  // first or the last repetition would be returned.
  for (const std::string& key : {name + "_median", name}) {
    if (const auto time = m_times.find(key); time != m_times.end()) return time->second;
  }
  return std::nullopt;
}

std::vector<double> RecordingReporter::RepetitionsOf(const std::string& name) const {
  const auto repetitions = m_repetitions.find(name);
  return repetitions == m_repetitions.end() ? std::vector<double>{} : repetitions->second;
}

bool CheckBound(const std::string& what, double figure, double bound) {
  // A figure equal to the bound counts as within it.
  const bool holds = figure <= bound;
  std::printf("check: %s = %.3f (bound %.2f): %s\n", what.c_str(), figure, bound, holds ? "PASS" : "FAIL");
  return holds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // The index size/2 picks the upper middle value: for four values it is index 2.
  return values[values.size() / 2];
}

void RatioFigure(const std::string& what, const std::vector<double>& ratios, const std::string& goal) {
  if (ratios.empty()) {
    Figure("%s: no round (goal %s)", what.c_str(), goal.c_str());
    return;
  }
  Figure("%s: lowest %.3f, median %.3f, highest %.3f of the %zu rounds' ratios (goal %s; a figure, not a check)",
         what.c_str(), *std::min_element(ratios.begin(), ratios.end()), Median(ratios),
         *std::max_element(ratios.begin(), ratios.end()), ratios.size(), goal.c_str());
}

std::vector<double> PairRatios(const std::vector<double>& program, const std::vector<double>& floor) {
  std::vector<double> ratios;
  // Values beyond the shorter list's length are left out.
  for (std::size_t pair = 0; pair < std::min(program.size(), floor.size()); ++pair) {
    ratios.push_back(program[pair] / floor[pair]);
  }
  return ratios;
}

std::string Joined(const std::vector<double>& values, int decimals) {
  std::string text;
  for (const double value : values) {
    char figure[32];
    // The separator goes only before the second value and each one after it.
    std::snprintf(figure, sizeof figure, "%s%.*f", text.empty() ? "" : ", ", decimals, value);
    text += figure;
  }
  return text;
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string oneMinute;
  // The first field of /proc/loadavg; the result is empty when the file cannot be read.
  file >> oneMinute;
  return oneMinute;
}

void Figure(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::printf("figure: ");
  std::vprintf(format, arguments);
  std::printf("\n");
  va_end(arguments);
  // Flushes so that "figure:" lines keep their order with other output even when stdout is a pipe.
  std::fflush(stdout);
}

}  // namespace bench
