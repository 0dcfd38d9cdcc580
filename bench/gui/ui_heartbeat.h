#pragma once

#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <vector>

#include "bench/gui/process_tree.h"

// How the benchmark watches the user-interface thread: a 1 ms timer on it, and the toolkit's own event
// loop run until a condition holds.
namespace uibench {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

// The longest the user-interface thread did not answer, in ms, three ways: as a clock on the wall sees
// it; the same less the machine's delays: the time it sat ready to run while every core was busy with the
// rest of the machine, and the time its event loop sat idle past the next beat's due time, where the
// kernel woke it late (a virtual machine's idle core can take milliseconds to wake), while any input
// would have woken it at once (this still counts its locks, the threads it joins and its waits for the
// display, which under Xvfb renders in software on the same cores); and the longest stretch of its own
// work, its time on a core between two answers.
// The span watched and the longest stretch of its own work are placed too, on the steady clock (ms since
// its start, the same clock for every process of the machine), so that a witness's work at the same
// moments can be found.
struct Silence {
  double from = 0;  // the span watched: from Begin to End
  double to = 0;
  double wall = 0;
  double lessMachineWaits = 0;
  double ownWork = 0;
  double ownWorkFrom = 0;
  double ownWorkTo = 0;
  // Of the longest stretch of its own work: its time in the kernel, as the kernel shares the thread's
  // time out between user and kernel by where its scheduler ticks fell (250 a second here: over a few
  // ms a rough figure), and its page faults (minor, major), which are counted exactly.
  double ownWorkInKernel = 0;
  long ownWorkMinorFaults = 0;
  long ownWorkMajorFaults = 0;
};

// The steady clock's time now, in ms since its start.
double SteadyMillis();

// Each run's longest silences, and their medians over the runs (a burst of the machine's load falls on
// some runs only); the longest of all runs is printed for information.
class SilenceRuns {
 public:
  void Add(const Silence& silence) { m_runs.push_back(silence); }
  bool empty() const { return m_runs.empty(); }
  Silence Medians() const;
  double Longest(double Silence::*part) const;
  const std::vector<Silence>& runs() const { return m_runs; }

 private:
  double Median(double Silence::*part) const;

  std::vector<Silence> m_runs;
};

// The longest gaps between two runs of the user-interface thread's 1 ms timer while it is armed.
class UiHeartbeat : public wxTimer {
 public:
  void Begin();
  Silence End();
  void Notify() override;
  // The event loop, idle, waited from `from` to `to` for something to do (the next beat among it).
  void EventLoopWaited(Clock::time_point from, Clock::time_point to);

 private:
  // The thread's time in the kernel and its page faults so far.
  struct KernelShare {
    Millis inKernel{0};
    long minorFaults = 0;
    long majorFaults = 0;
  };
  static KernelShare ThreadKernelShare();

  double m_begun = 0;  // on the steady clock, ms
  Clock::time_point m_lastWall;
  Clock::duration m_lateWake{};  // the idle event loop's waits past the next beat's due time, since the last beat
  procbench::SchedulerTimes m_lastTimes;
  KernelShare m_lastKernel;
  Silence m_longest;
};

// Runs the toolkit's own event loop, as the program does (no sleeping pump), until done() holds or the
// limit passes; done() is looked at every millisecond. True when it held.
bool RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace uibench
