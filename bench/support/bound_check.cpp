#include "bench/support/bound_check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <fstream>

namespace bench {

void RecordingReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) {
      m_failed = true;
      continue;
    }
    const bool aggregate = run.run_type == Run::RT_Aggregate;
    if (!aggregate || run.aggregate_name == "median") m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
}

std::optional<double> RecordingReporter::TimeOf(const std::string& name) const {
  for (const std::string& key : {name + "_median", name}) {
    if (const auto time = m_times.find(key); time != m_times.end()) return time->second;
  }
  return std::nullopt;
}

bool CheckBound(const std::string& what, double figure, double bound) {
  const bool holds = figure <= bound;
  std::printf("check: %s = %.3f (bound %.2f): %s\n", what.c_str(), figure, bound, holds ? "PASS" : "FAIL");
  return holds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double LowerQuartile(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 4];
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string oneMinute;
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
  std::fflush(stdout);
}

}  // namespace bench
