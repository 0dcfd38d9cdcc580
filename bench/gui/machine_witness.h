#pragma once

#include <thread>
#include <vector>

namespace uibench {

// The same fixed piece of arithmetic (about 2 ms) done every 12 ms on a thread of its own and timed on
// that thread's CPU clock, while a measurement runs beside it. On a virtual machine the host can take a
// core away from the guest while a thread runs on it; where the guest does not account that as stolen
// time (this bench's machine reports none), the thread's clock counts it as the thread's own. Identical
// work taking longer shows how often, and for how long, the machine did so meanwhile.
class MachineWitness {
 public:
  struct Figures {
    int runs = 0;
    double work = 0;     // ms, the median run
    double largest = 0;  // ms
    int overBound = 0;   // runs over the bound given to Stop
  };

  MachineWitness();  // calibrates the work and starts
  ~MachineWitness();
  MachineWitness(const MachineWitness&) = delete;
  MachineWitness& operator=(const MachineWitness&) = delete;

  // Stops the thread (at once, or once the run in hand has ended) and returns what it saw.
  Figures Stop(double boundMs);

 private:
  // One run of the work: its time on the calling thread's CPU clock, in ms.
  double TimeWork() const;

  long m_rounds = 0;  // of the arithmetic, for about 2 ms
  std::vector<double> m_runs;
  std::jthread m_thread;
};

}  // namespace uibench
