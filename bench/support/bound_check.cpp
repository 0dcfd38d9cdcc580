#include "bench/support/bound_check.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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

double TakeNoiseMargin(int& argc, char** argv) {
  constexpr std::string_view kFlag = "--noise_margin=";
  double margin = 0;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument.starts_with(kFlag)) {
      margin = std::strtod(argv[i] + kFlag.size(), nullptr);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return margin > 0 ? margin : 0;
}

bool CheckRatio(const std::string& what, double ratio, double bound, double margin) {
  const double allowed = bound * (1 + margin);
  const bool holds = ratio <= allowed;
  if (margin > 0) {
    std::printf("check: %s = %.3f (bound %.2f, with noise margin %.2f): %s\n", what.c_str(), ratio, bound, allowed,
                holds ? "PASS" : "FAIL");
  } else {
    std::printf("check: %s = %.3f (bound %.2f): %s\n", what.c_str(), ratio, bound, holds ? "PASS" : "FAIL");
  }
  return holds;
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
