#pragma once

#include <optional>
#include <vector>

#include "bench/gui/process_tree.h"

// The program itself idle, its news ticker scrolling and no web address, as a process of its own: the
// share of a core its window's thread takes, against a bare frame scrolling a line as the ticker does
// (bare_ticker_frame), the two by turns; its whole process tree's share and its resident memory beside
// it. Beyond the ticker's steps, which cost what the floor's do, the window's thread makes the toolkit's
// idle pass over every window it holds after each step (the pages made ahead and their controls): about
// a tenth more instructions than the floor's over the same steps.
namespace uibench {

struct IdleProcess {
  procbench::TreeMemory memory;
  double windowPercent = 0;  // of one core: the window's own thread (the process's main thread)
  double treePercent = 0;    // of one core: every thread of the process tree
};

struct IdleFigures {
  IdleProcess program;  // medians, the memory of the last turn
  double floorWindowPercent = 0;
  std::vector<double> ratios;  // each turn's program window thread / bare frame window thread
};

// Nothing when a program did not stay up.
std::optional<IdleFigures> TimeIdle(const char* programPath, const char* floorPath);

// Prints the figures (the window thread's share against the floor's) and the check (the memory of the
// process tree); whether it holds.
bool ReportIdle(const std::optional<IdleFigures>& idle);

}  // namespace uibench
