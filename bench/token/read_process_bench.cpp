// Reading 100 certificates as a whole process: the token layer's (layer_read_process: the module
// loaded as the settings name it, the session opened, every certificate read and parsed, the module
// let go) beside a bare process doing the same work with plain Cryptoki calls and OpenSSL
// (bare_read_process), on the same token through the same module. Both run by turns, many times; the
// spread of the ratios of the two runs of each turn is printed beside the goal (1.2, the token layer's
// goal over a bare read), with the medians of their wall-clock times: a figure of the clock (the
// instruction check judges the work). It fails only when a reading process fails.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/bound_check.h"
#include "bench/token/read_process_world.h"

extern char** environ;

namespace {

constexpr int kCertificates = 100;
constexpr int kRuns = 25;
constexpr char kProcessGoal[] = "1.2";

// Runs the command with its output dropped; its wall-clock time in milliseconds, or a negative number
// when it fails.
double TimedRun(const std::vector<std::string>& command) {
  std::vector<char*> arguments;
  for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed.count() : -1;
}

}  // namespace

int main() {
  try {
    const ReadProcessWorld world("Process bench", kCertificates);
    const std::vector<std::string>& layer = world.layer;
    const std::vector<std::string>& bare = world.bare;
    std::vector<double> layerTimes;
    std::vector<double> bareTimes;
    std::vector<double> ratios;
    // One run of each first, so that neither pays for the files coming into the cache.
    if (TimedRun(layer) < 0 || TimedRun(bare) < 0) throw std::runtime_error("a reading process failed");
    for (int i = 0; i < kRuns; ++i) {
      // Each turn's order swapped with the next's, so that neither always runs in the other's wake.
      const bool layerFirst = i % 2 == 0;
      const double first = TimedRun(layerFirst ? layer : bare);
      const double second = TimedRun(layerFirst ? bare : layer);
      if (first < 0 || second < 0) throw std::runtime_error("a reading process failed");
      layerTimes.push_back(layerFirst ? first : second);
      bareTimes.push_back(layerFirst ? second : first);
      ratios.push_back(layerTimes.back() / bareTimes.back());
    }
    bench::Figure("load average %s; %d certificates, whole process, medians of %d runs by turns: token layer %.1f ms, "
                  "bare Cryptoki and OpenSSL %.1f ms",
                  bench::LoadAverage().c_str(), kCertificates, kRuns, bench::Median(layerTimes),
                  bench::Median(bareTimes));
    bench::RatioFigure("whole process, token layer / bare process reading and parsing the same, by turns", ratios,
                       kProcessGoal);
    return 0;
  } catch (const std::exception& error) {
    std::printf("process check failed: %s\n", error.what());
    return 1;
  }
}
