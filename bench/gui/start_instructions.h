#pragma once

#include <string>
#include <vector>

#include "bench/gui/start_timing.h"

// The start counted in instructions: the program (and the bare frame with a tree) spawned under
// callgrind, each thread counted apart, watched from outside as the clock's start is (DrawnWindowWatch)
// until its first frame that shows the main window whole, and ended by a signal at that moment, whose
// end still writes callgrind's counts. The main thread's count from the process's start (the dynamic
// loader, the toolkit's start, the window made, mapped and drawn) to that frame, the program's against
// the bare frame's. Under valgrind a program runs some fifty times slower; the watch sees the frame and
// ends the process within a few milliseconds, a few hundred thousand instructions of the program's,
// a tenth of a percent of its start. What the main window's one-second timer starts is left out: at
// full speed its ticks come long after the first frame (start_instructions.cpp).
namespace uibench {

struct StartCounts {
  std::vector<double> program;  // main thread's instructions to the window drawn whole, one a run
  std::vector<double> bare;
  std::vector<double> programLeftOut;  // what the program's one-second timer started, left out
  std::string failure;  // which did not show and why, when one did not
};

// runs starts of each, by turns; the looks are those the native starts learned.
StartCounts CountStarts(const char* programPath, const char* barePath, const StartLooks& looks, int runs);

// Prints the counts and the check; whether it holds.
bool ReportStartCounts(const StartCounts& counts);

}  // namespace uibench
