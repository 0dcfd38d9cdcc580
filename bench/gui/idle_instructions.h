#pragma once

#include <string>
#include <vector>

// The idle program counted in instructions: the program (and the bare frame scrolling a line,
// bare_ticker_frame) spawned under callgrind, each thread counted apart, left until its window's thread
// has settled (the start's work done, the pages made ahead), then counted over spans of its news line's
// steps, dumped from outside (callgrind_control) at each span's start and end: the instructions of every
// thread the process has over a span, per step of the line (the calls of the step's timer handler in
// the same count), the program's against the bare frame's. Left out: the test bed's module waiting for
// a slot event on the program's slot watcher, which polls the test bed's slot files (as many
// instructions as the window thread's; a real token's module waits in its own way). A span in which the
// window's thread made a window (a page made ahead late) or its line took fewer than half its steps is
// no idle span; the count is pooled over three idle spans in a row. A step comes every 40 ms by the clock on either side; under
// valgrind the window's thread still keeps that pace at a moderate load, so the toolkit's passes between
// steps and the program's one-second timer fall on the steps as they do at full speed. Starved of its
// core (a load of 40 on 8 cores) it keeps three steps in four, and the count per step moves by a few
// per cent from span to span.
namespace uibench {

struct IdleCounts {
  std::vector<double> program;  // the process's instructions per step, one a run
  std::vector<double> bare;
  std::vector<double> programSteps;  // the steps each run counted
  std::vector<double> bareSteps;
  std::string failure;
};

IdleCounts CountIdle(const char* programPath, const char* barePath, int runs);

// Prints the counts and the check; whether it holds.
bool ReportIdleCounts(const IdleCounts& counts);

}  // namespace uibench
