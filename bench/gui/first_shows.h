#pragma once

#include "bench/gui/round_process.h"

// The pages' first shows, a benchmark of its own (kFirstShowsFlag): every page the tree shows in the
// page area, a token with 100 certificates in, each round of each page in a process of its own just
// started (this bench run again with kPageRunFlag), the pages by turns: the UI thread's longest silence
// less the machine's delays (its own work, and its waits for locks, for threads it joins, for the
// display) in each first show, and for the certificate page in its tree filled after the log-in and in
// a later show. Each round is set against the witness beside it at the round's own
// moments, and every round must be within the goal in the machine's own speed (ui_work_goal.h); a
// round over it is run again (stretch_rounds.h).
namespace uibench {

inline constexpr char kFirstShowsFlag[] = "--first-shows";
inline constexpr char kPageRunFlag[] = "--page-run";

// The parent's side: the rounds, the figures and the checks; the exit status.
int RunFirstShows();

// A child's request: its arguments the parent's token bed's folder, the token's serial there and the key
// of the page's item.
std::optional<RoundRequest> PageRoundRequestOf(int argc, char** argv);

// The child's side: one round of a page in this process, just started, on a world and a main window of
// its own and a copy of the parent's token; its figures go to the report. The exit status.
int RunPageRound(const RoundRequest& request);

}  // namespace uibench
