#pragma once

// The goal for the UI thread's longest silence less the machine's delays (in a page's first show, in an
// insertion and its synchronisation), in the machine's own speed: at most 2.5 times the witness's fixed
// work measured in the same run (MachineWitness), which is 5 ms where that work takes 2 ms, as on the
// 8-core EPYC the goal was set on. A slower machine takes longer over both alike, so the same code meets
// the goal or misses it there too.
namespace uibench {

inline constexpr double kUiWorkGoalInWitnessRuns = 2.5;

}  // namespace uibench
