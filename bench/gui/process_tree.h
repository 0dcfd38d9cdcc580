#pragma once

#include <sys/types.h>

#include <vector>

// What a benchmark reads of a program it started, from /proc: the process and every process below it
// (whichever of its threads started them), as a web engine's helpers would be.
namespace procbench {

// The process and all its descendants, the process first.
std::vector<pid_t> ProcessTree(pid_t root);

struct TreeMemory {
  double residentMiB = 0;     // resident set, summed
  double proportionalMiB = 0;  // proportional set (each shared page split among the processes mapping it)
  int descendants = 0;
};

TreeMemory TreeMemoryOf(pid_t root);

// The time the process tree's threads have spent on a core so far (user and system), in seconds.
double TreeCpuSeconds(pid_t root);

// The same for one thread of a process (its main thread: the process's own id).
double ThreadCpuSeconds(pid_t process, pid_t thread);

// A thread's time so far on a core, and ready to run while it waited for one, in seconds.
struct SchedulerTimes {
  double onCore = 0;
  double waitingForCore = 0;
};
SchedulerTimes ThreadSchedulerTimes(pid_t process, pid_t thread);

// The same for the calling thread, its time on a core from its CPU clock: exact, where the scheduler's
// own count of a running thread is brought up to date only at its ticks.
SchedulerTimes ThreadSchedulerTimes();

}  // namespace procbench
