#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "bench/gui/witness_runs.h"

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
  MachineWitness();  // starts; on the UI thread, with the toolkit up
  ~MachineWitness();
  MachineWitness(const MachineWitness&) = delete;
  MachineWitness& operator=(const MachineWitness&) = delete;

  // Every run so far, while the thread goes on: a round is judged on the runs of its own moments.
  WitnessRuns RunsSoFar() const;
  // Stops the thread (at once, or once the run in hand has ended) and returns every run.
  WitnessRuns Stop();

 private:
  mutable std::mutex m_runsMutex;
  std::vector<WitnessRuns::Run> m_runs;
  std::jthread m_thread;
};

}  // namespace uibench
