#pragma once

#include <optional>
#include <thread>
#include <vector>

namespace uibench {

// The same fixed piece of work done every few milliseconds on a thread of its own and timed on that
// thread's CPU clock, while a measurement runs beside it: the machine's own speed, measured in the same
// run. The work is of the kind the UI thread's stretches are, bound by the core and its caches, not by
// memory: a fixed text laid out in lines and drawn into an image with the toolkit's graphics context
// (the same text shaping and drawing a window's paint goes through), with the small allocations of a
// layout, all its data within a core's L2 cache. Its amount is fixed, never fitted to the machine (about
// 2 ms on the 8-core EPYC of bench/README.md's figures), so that a slower machine takes longer over it as
// it does over the program's work. On a virtual machine the host can take a core away from the guest
// while a thread runs on it; where the guest does not account that as stolen time (this bench's machine
// reports none), the thread's clock counts it as the thread's own. Identical work taking longer shows
// when, and for how long, the machine did so.
class MachineWitness {
 public:
  struct Figures {
    int runs = 0;
    double work = 0;     // ms, the median run
    double largest = 0;  // ms
  };
  // One run: its time on the thread's CPU clock, and when it ran on the steady clock (ms, SteadyMillis).
  struct Run {
    double work = 0;
    double from = 0;
    double to = 0;
  };

  MachineWitness();  // starts; on the UI thread, with the toolkit up
  ~MachineWitness();
  MachineWitness(const MachineWitness&) = delete;
  MachineWitness& operator=(const MachineWitness&) = delete;

  // Stops the thread (at once, or once the run in hand has ended) and returns what it saw.
  Figures Stop();
  // After Stop: every run, in the order they ran.
  const std::vector<Run>& runs() const { return m_runs; }
  // The figures of runs that took these times on their thread's CPU clock (ms).
  static Figures FiguresOf(const std::vector<double>& work);
  // After Stop: the longest of the runs that overlapped the steady clock's span from..to, if any did.
  std::optional<Run> LongestRunDuring(double from, double to) const;

 private:
  std::vector<Run> m_runs;
  std::jthread m_thread;
};

}  // namespace uibench
