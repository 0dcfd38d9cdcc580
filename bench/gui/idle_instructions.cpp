#include "bench/gui/idle_instructions.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "bench/gui/counted_window_program.h"
#include "bench/gui/process_tree.h"
#include "bench/support/bound_check.h"
#include "bench/support/instruction_count.h"

namespace uibench {
namespace {

using Clock = std::chrono::steady_clock;

// The process's instructions per step of the line, the program's at most a fifth over the bare frame's:
// the steps draw as the bare frame's do, and what the program adds (its timer, the toolkit's idle passes
// over its controls, whatever its other threads do while it idles) stays within a fifth.
constexpr double kIdleBound = 1.2;
constexpr std::chrono::seconds kMapLimit{180};
// Settled: over three stretches of two seconds in a row its window thread was on a core for less than a
// third of each (at one step every 40 ms under callgrind it takes about a tenth; making a window, all
// of it).
constexpr std::chrono::seconds kSettleStretch{2};
constexpr double kSettledShare = 0.35;
constexpr int kQuietStretches = 3;
constexpr std::chrono::seconds kSettleLimit{180};
constexpr std::chrono::seconds kCountedSpan{5};
constexpr std::chrono::milliseconds kStepPeriod{40};  // of either side's line
constexpr int kPooledSpans = 3;
constexpr int kSpans = 12;
// A span in which the window's thread made a window of the toolkit's is no idle span.
constexpr char kWindowMade[] = "wxWindow::Create(";
// Left out of the program's count: the test bed's module waiting for a slot event on the slot watcher's
// thread, which polls the test bed's slot files (a real token's module waits in its own way).
constexpr char kTestBedSlotWait[] = "tokenmodule::WaitForSlotEvent(unsigned long, unsigned long*, void*)";

// Each side: its program, and its step, the line's timer handler.
struct Side {
  const char* path;
  const char* step;
};
constexpr char kProgramStep[] = "wxEventFunctorFunctor<wxEventTypeTag<wxTimerEvent>, CTicker::CTicker(";
constexpr char kBareStep[] =
    "wxEventFunctorFunctor<wxEventTypeTag<wxTimerEvent>, (anonymous namespace)::ScrollingStrip::ScrollingStrip(";

struct IdleCount {
  double perStep = 0;
  double steps = 0;
};

// What one span counted on all the process's threads.
struct SpanCount {
  double instructions = 0;  // less the test bed's wait for a slot event
  double steps = 0;
  bool windowMade = false;
};

// Waits until the window thread has settled: kQuietStretches stretches in a row with it on a core for less
// than kSettledShare of the time. False when it does not within the limit or the program ends.
bool AwaitSettled(SpawnedProgram& program) {
  const Clock::time_point end = Clock::now() + kSettleLimit;
  for (int quiet = 0; quiet < kQuietStretches;) {
    if (Clock::now() > end || !program.Running()) return false;
    const double before = procbench::ThreadCpuSeconds(program.pid(), program.pid());
    std::this_thread::sleep_for(kSettleStretch);
    const double onCore = procbench::ThreadCpuSeconds(program.pid(), program.pid()) - before;
    quiet = onCore < kSettledShare * std::chrono::duration<double>(kSettleStretch).count() ? quiet + 1 : 0;
  }
  return true;
}

// One span counted: what came before dumped apart, the span dumped under its own name; its count over
// every thread of the process, or nothing when callgrind did not write the window thread's.
std::optional<SpanCount> CountSpan(const bench::CallgrindRun& callgrind, const Side& side, pid_t pid, int span) {
  const std::string name = "idle span " + std::to_string(span);
  if (!bench::DumpCounts(pid, "before " + name)) return std::nullopt;
  std::this_thread::sleep_for(kCountedSpan);
  if (!bench::DumpCounts(pid, name) || !callgrind.DumpAt("dump " + name, CountedWindowProgram::kMainThread, pid)) {
    return std::nullopt;
  }
  SpanCount count;
  const auto testBedSlotWait = [](const std::string& called) { return called == kTestBedSlotWait; };
  for (const bench::CallgrindRun::Dump& thread : callgrind.ThreadDumpsAt("dump " + name, pid)) {
    const unsigned long long leftOut = bench::CallsTo(thread.file, testBedSlotWait).instructions;
    count.instructions += static_cast<double>(thread.instructions - leftOut);
    count.steps += static_cast<double>(bench::CallsTo(thread.file, side.step));
    count.windowMade |= bench::CallsTo(thread.file, kWindowMade) > 0;
  }
  return count;
}

// A span is idle when the window's thread made no window in it (a page made ahead late, say) and its
// line took at least half the steps its period gives (a thread still busy with its start, or starved of
// its core, takes fewer); the count is the process's instructions per step over kPooledSpans idle spans
// in a row, pooled.
std::optional<IdleCount> CountIdleSteps(const Side& side, std::string& failure) {
  CountedWindowProgram counted(side.path);
  failure = counted.AwaitMapped(kMapLimit);
  if (failure.empty() && !AwaitSettled(counted.program())) failure = "its window thread did not settle";
  if (!failure.empty()) return std::nullopt;
  const pid_t pid = counted.program().pid();
  const double fewestSteps = std::chrono::duration<double>(kCountedSpan) / kStepPeriod / 2;
  IdleCount pooled;
  double instructions = 0;
  int idleSpans = 0;
  for (int span = 1; span <= kSpans && idleSpans < kPooledSpans; ++span) {
    const std::optional<SpanCount> count = CountSpan(counted.callgrind(), side, pid, span);
    if (!count) {
      failure = "callgrind wrote no count of the span";
      return std::nullopt;
    }
    if (count->windowMade || count->steps < fewestSteps) {
      pooled.steps = instructions = idleSpans = 0;
      continue;
    }
    pooled.steps += count->steps;
    instructions += count->instructions;
    ++idleSpans;
  }
  if (idleSpans < kPooledSpans) {
    failure = "no " + std::to_string(kPooledSpans) + " idle spans in a row within " + std::to_string(kSpans);
    return std::nullopt;
  }
  pooled.perStep = instructions / pooled.steps;
  return pooled;
}

}  // namespace

IdleCounts CountIdle(const char* programPath, const char* barePath, int runs) {
  IdleCounts counts;
  for (int run = 0; run < runs; ++run) {
    std::string failure;
    const std::optional<IdleCount> bare = CountIdleSteps({barePath, kBareStep}, failure);
    const std::optional<IdleCount> program = bare ? CountIdleSteps({programPath, kProgramStep}, failure) : std::nullopt;
    if (!program) {
      counts.failure = (bare ? "the program: " : "the bare frame: ") + failure;
      return counts;
    }
    counts.bare.push_back(bare->perStep);
    counts.bareSteps.push_back(bare->steps);
    counts.program.push_back(program->perStep);
    counts.programSteps.push_back(program->steps);
  }
  return counts;
}

bool ReportIdleCounts(const IdleCounts& counts) {
  if (!counts.failure.empty()) {
    std::printf("check: idle instruction check: %s, no count: FAIL\n", counts.failure.c_str());
    return false;
  }
  bench::Figure("idle, every thread of the process over %d spans of %lld s of the line's steps under callgrind, less "
                "the test bed's module waiting for a slot event: %.0f and %.0f steps (program, bare frame; medians)",
                kPooledSpans, static_cast<long long>(kCountedSpan.count()), bench::Median(counts.programSteps),
                bench::Median(counts.bareSteps));
  bench::InstructionFigure("idle, every thread per step of the line, program", counts.program,
                           bench::CountUnit::kThousands);
  bench::InstructionFigure("idle, the same, bare frame scrolling a line", counts.bare, bench::CountUnit::kThousands);
  return bench::CheckInstructions("idle instruction check: every thread per step of the line, program / bare frame",
                                  counts.program, counts.bare, kIdleBound);
}

}  // namespace uibench
