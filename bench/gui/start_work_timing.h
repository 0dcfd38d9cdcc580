#pragma once

#include <optional>
#include <string>

#include "bench/gui/round_process.h"
#include "bench/gui/stretch_rounds.h"
#include "bench/gui/witness_runs.h"

// What the start sets going after the main window's first frame, as the holder meets it: from the end of
// the window's first frame until the start's deferred work is done (the configuration worker started and
// its text applied, the slot watcher started, the token in its slot taken in and synchronised, the pages
// the tree shows and the wait window made ahead on the window's timer, and two ticks of that timer more),
// the UI thread's longest silence less the machine's delays (its own work, its sleeps and its waits for
// locks: the holder's clicks wait through all of them). Each round is the main window made in a process
// of its own just started (this bench run again with kStartWorkRunFlag) on a world of its own with one
// token in its slot, as the start bench's; the witness runs beside the rounds in the parent.
namespace uibench {

inline constexpr char kStartWorkRunFlag[] = "--start-work-run";

struct StartWorkRounds {
  RoundKind rounds;
  WitnessRuns witness;
  std::string failure;  // which round gave no silence, if one did not
};

// The parent's side: the rounds beside a witness of their own; then the figures and the check, and
// whether it holds.
StartWorkRounds TimeStartWork();
bool ReportStartWork(const StartWorkRounds& work);

// The child's side.
std::optional<RoundRequest> StartWorkRoundRequestOf(int argc, char** argv);
int RunStartWorkRound(const RoundRequest& request);

}  // namespace uibench
