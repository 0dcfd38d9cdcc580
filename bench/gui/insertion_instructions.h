#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Token insertion counted in instructions: the bench run again as a child under callgrind, which opens
// the main window and the bare frame in its own process on copies of the parent's tokens (100 and 300
// certificates), puts each token in once a round into each, and counts, from the slot event to the
// tree rebuilt, only the work the insertion is: callgrind collects nothing but the steps named below,
// on whichever thread they run, each with everything it calls, and every thread those steps start, from
// its start to its routine's end (bench/support/collect_new_threads.h); each insertion is one dump.
//
// The main window's steps, as its code posts them: the slot watcher's handling of the event (its
// thread) and the window's (UI thread), the slot's read (the worker that step starts), the slot's change
// taken in (UI thread), the token's read (the worker that step starts: a fresh session, the token's
// facts, every certificate read and parsed, the synchronisation's list made), and the token taken in (UI
// thread: the lists kept, the tree rebuilt, the synchronisation's worker started). The bare frame's: the
// session opened and the worker started (UI thread), the read (that worker: every certificate found,
// read and parsed once, its common name taken) and the tree filled with the names (UI thread). Left out
// on both sides: the waits for the slot event (the program's watcher blocks in the module, the bench
// polls it), the toolkit's handing of a posted call to the UI thread, the tree's repaint, and whatever
// runs beside (the news line, the timers, a wait window that the read's slowness under valgrind would
// let show and at full speed does not); and the synchronisation after the tree, whose worker a counted
// step starts: its body is left out by name, its worker's start and end are counted.
namespace uibench {

inline constexpr char kCountInsertionsFlag[] = "--count-insertions";

struct InsertionCountRequest {
  std::filesystem::path bedFolder;
  std::string serial100;
  std::string serial300;
  int rounds = 1;
};

// The child's side: its request from its arguments (none when they are not a child's), and its rounds.
std::optional<InsertionCountRequest> InsertionCountRequestOf(int argc, char** argv);
int RunCountedInsertions(const InsertionCountRequest& request);

struct InsertionCounts {
  // Per round, the instructions of each insertion.
  std::vector<double> main100;
  std::vector<double> main300;
  std::vector<double> bare100;
  std::vector<double> bare300;
  // Each insertion's threads started by its steps and counted from their start (100, then 300, by round).
  std::vector<double> mainThreads;
  std::vector<double> bareThreads;
  std::string failure;
};

// The parent's side: runs the child under callgrind and reads its counts.
InsertionCounts CountInsertions(const InsertionCountRequest& request);

// Prints the counts and the checks (100 certificates, and a certificate from 100 to 300); whether they
// hold.
bool ReportInsertionCounts(const InsertionCounts& counts);

}  // namespace uibench
