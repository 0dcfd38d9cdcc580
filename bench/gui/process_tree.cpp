#include "bench/gui/process_tree.h"

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace procbench {
namespace {

// A "<name>: <kB> kB" line of a /proc file, in kB; 0 when absent.
long KibOf(const std::string& file, const std::string& name) {
  std::ifstream lines(file);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  }
  return 0;
}

// User and system time from a /proc stat file, in seconds; 0 when it cannot be read.
double CpuSecondsOf(const std::string& statFile) {
  static const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::ifstream file(statFile);
  std::string stat;
  std::getline(file, stat);
  // The fields after the command name (which may hold blanks and brackets): state is the first, user
  // time the twelfth and system time the thirteenth.
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos || nameEnd + 2 > stat.size()) return 0;
  std::istringstream fields(stat.substr(nameEnd + 2));
  std::string field;
  for (int i = 1; i <= 11 && fields >> field; ++i) {
  }
  unsigned long long user = 0;
  unsigned long long system = 0;
  fields >> user >> system;
  return static_cast<double>(user + system) / ticksPerSecond;
}

// A thread's schedstat file: its time on a core and its time ready to run while no core was free for it,
// in the scheduler's nanoseconds (finer than the stat file's clock ticks).
SchedulerTimes SchedulerTimesOf(const std::string& schedstatFile) {
  std::ifstream schedstat(schedstatFile);
  unsigned long long onCoreNs = 0;
  unsigned long long waitingNs = 0;
  schedstat >> onCoreNs >> waitingNs;
  return {.onCore = static_cast<double>(onCoreNs) / 1e9, .waitingForCore = static_cast<double>(waitingNs) / 1e9};
}

}  // namespace

std::vector<pid_t> ProcessTree(pid_t root) {
  std::vector<pid_t> tree{root};
  for (std::size_t next = 0; next < tree.size(); ++next) {
    const std::string pid = std::to_string(tree[next]);
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", error)) {
      std::ifstream list(task.path() / "children");
      for (pid_t child = 0; list >> child;) tree.push_back(child);
    }
  }
  return tree;
}

TreeMemory TreeMemoryOf(pid_t root) {
  TreeMemory memory;
  const std::vector<pid_t> tree = ProcessTree(root);
  for (const pid_t pid : tree) {
    const std::string proc = "/proc/" + std::to_string(pid);
    memory.residentMiB += KibOf(proc + "/status", "VmRSS") / 1024.0;
    memory.proportionalMiB += KibOf(proc + "/smaps_rollup", "Pss") / 1024.0;
  }
  memory.descendants = static_cast<int>(tree.size()) - 1;
  return memory;
}

double TreeCpuSeconds(pid_t root) {
  double seconds = 0;
  for (const pid_t pid : ProcessTree(root)) seconds += CpuSecondsOf("/proc/" + std::to_string(pid) + "/stat");
  return seconds;
}

double ThreadCpuSeconds(pid_t process, pid_t thread) { return ThreadSchedulerTimes(process, thread).onCore; }

SchedulerTimes ThreadSchedulerTimes(pid_t process, pid_t thread) {
  return SchedulerTimesOf("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) + "/schedstat");
}

SchedulerTimes ThreadSchedulerTimes() {
  SchedulerTimes times = SchedulerTimesOf("/proc/thread-self/schedstat");
  timespec onCore{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &onCore);
  times.onCore = static_cast<double>(onCore.tv_sec) + static_cast<double>(onCore.tv_nsec) / 1e9;
  return times;
}

}  // namespace procbench
