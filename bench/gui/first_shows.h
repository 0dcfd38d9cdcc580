#pragma once

#include "bench/gui/page_show_process.h"

// The pages' first shows, a benchmark of its own (kFirstShowsFlag): every page the tree shows in the
// page area, a token with 100 certificates in, each round of each page in a process of its own just
// started (this bench run again with kPageRunFlag), the pages by turns: the longest stretch of the UI
// thread's own work of each first show, and for the certificate page of its tree filled after the
// log-in and of a later show. Each is checked against the goal in the machine's own speed
// (ui_work_goal.h), measured by a witness beside the rounds; a round over it is excused only when the
// witness's run at the same moment was stretched by as much as the round went over.
namespace uibench {

inline constexpr char kFirstShowsFlag[] = "--first-shows";

// The parent's side: the rounds, the figures and the checks; the exit status.
int RunFirstShows();

// The child's side: one round of a page in this process, just started, on a world and a main window of
// its own and a copy of the parent's token; its figures go to the report file. The exit status.
int RunPageRound(const PageRunRequest& request);

}  // namespace uibench
