#include "bench/gui/start_instructions.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <optional>

#include "bench/gui/counted_window_program.h"
#include "bench/support/bound_check.h"
#include "bench/support/instruction_count.h"

namespace uibench {
namespace {

using Clock = DrawnWindowWatch::Clock;

// From the process's start to its window drawn whole, the program's main thread at most half again the
// bare frame's count; the aim 1.3.
constexpr double kStartBound = 1.5;
constexpr double kStartAim = 1.3;
// Under callgrind a start takes some seconds, more at load; its counts are written at its end.
constexpr std::chrono::seconds kShowLimit{180};
constexpr std::chrono::seconds kDumpLimit{60};

// What the main window's one-second timer starts, the clock's work, not the start's: at full speed its
// first tick comes a second after the window is made, long after its first frame. Under valgrind, a
// start slowed fiftyfold and more at load lets ticks fall before the frame, and after three of them the
// start's deferred work begins without it (the configuration worker, the wait window and the pages made
// ahead, the pages on turns of their own). Left out of the program's count, calls and callees.
bool StartedByTheClock(const std::string& function) {
  const bool posted = function.find(">::_M_invoke(") != std::string::npos;
  return function == "CKeywardDlg::OnTimer(int)" ||
         (posted && function.find("CKeywardDlg::MakeNextPageAhead()::{lambda(") != std::string::npos);
}

struct StartCount {
  double instructions = 0;
  double leftOut = 0;  // what the clock started
};

// The main thread's instructions from the start to the first frame showing the look, less what the clock
// started; nothing, and why, when it did not show.
std::optional<StartCount> CountStart(const char* path, const DrawnWindowWatch::Look& look, std::string& failure) {
  CountedWindowProgram counted(path);
  failure = counted.AwaitMapped(kShowLimit);
  const bool drawn = failure.empty() && counted.watch().AwaitLook(look, Clock::now() + kShowLimit).has_value();
  // At once: what the program does after that frame is not the start's.
  const pid_t pid = counted.program().pid();
  kill(pid, SIGTERM);
  const int status = bench::AwaitEnd(pid, kDumpLimit);
  if (!drawn) {
    if (failure.empty()) failure = "its main window did not show its look; in the last frame " + counted.watch().lastFrame();
    return std::nullopt;
  }
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM) {
    failure = "it did not end by the signal";
    return std::nullopt;
  }
  const std::optional<bench::CallgrindRun::Dump> main =
      counted.callgrind().DumpAt("Program termination", CountedWindowProgram::kMainThread, pid);
  if (!main) {
    failure = "callgrind wrote no count of its main thread";
    return std::nullopt;
  }
  const double leftOut = static_cast<double>(bench::CallsTo(main->file, StartedByTheClock).instructions);
  return StartCount{.instructions = static_cast<double>(main->instructions) - leftOut, .leftOut = leftOut};
}

}  // namespace

StartCounts CountStarts(const char* programPath, const char* barePath, const StartLooks& looks, int runs) {
  StartCounts counts;
  for (int run = 0; run < runs; ++run) {
    std::string failure;
    const std::optional<StartCount> bare = CountStart(barePath, looks.bare, failure);
    const std::optional<StartCount> program = bare ? CountStart(programPath, looks.program, failure) : std::nullopt;
    if (!program) {
      counts.failure = (bare ? "the program: " : "the bare frame: ") + failure;
      return counts;
    }
    counts.bare.push_back(bare->instructions);
    counts.program.push_back(program->instructions);
    counts.programLeftOut.push_back(program->leftOut);
  }
  return counts;
}

bool ReportStartCounts(const StartCounts& counts) {
  if (!counts.failure.empty()) {
    std::printf("check: start instruction check: %s, no count: FAIL\n", counts.failure.c_str());
    return false;
  }
  bench::InstructionFigure("start, main thread from the process's start to the window drawn whole: program",
                           counts.program);
  bench::InstructionFigure("start, the same: bare frame", counts.bare);
  bench::InstructionFigure("start, left out of the program's count: what its one-second timer started before the "
                           "frame under valgrind",
                           counts.programLeftOut);
  const double ratio = bench::Median(counts.program) / bench::Median(counts.bare);
  bench::Figure("start, program / bare frame %.3f, the aim %.2f: %s", ratio, kStartAim,
                ratio <= kStartAim ? "met" : "not met");
  return bench::CheckInstructions("start instruction check: main thread to the window drawn whole, program / bare "
                                  "frame",
                                  counts.program, counts.bare, kStartBound);
}

}  // namespace uibench
