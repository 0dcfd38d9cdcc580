#include "bench/gui/idle_timing.h"

#include <chrono>
#include <thread>
#include <vector>

#include "bench/support/bound_check.h"
#include "bench/support/spawned_program.h"

namespace uibench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kProgramIdle{4000};
constexpr std::chrono::seconds kIdleCpuWindow{10};
// The program and the bare frame with a scrolling line, by turns: each turn's ratio moves by a tenth or
// so; five turns show that spread (the figure judges nothing, and the memory needs one program idle).
constexpr int kIdlePairs = 5;
constexpr double kIdleMemoryBound = 90.0;  // MiB, the idle program's process tree without a web address
// The goal the idle window's thread is shown beside, against a bare frame scrolling the same line: the
// ticker's steps draw as the bare frame's do, and what the window adds (its timer, the toolkit's idle
// passes over its controls) stays within a fifth. The instruction check judges that work; the share of
// a core here is the clock's figure.
constexpr char kIdleGoal[] = "1.2";

// A program started as a process of its own, left to idle: the share of a core its window's thread and
// its whole process tree take over the idle window, and its memory once it has idled. Nothing when it
// does not stay up.
std::optional<IdleProcess> MeasureIdle(const char* path) {
  SpawnedProgram program(path);
  if (!program.started()) return std::nullopt;
  std::this_thread::sleep_for(kProgramIdle);
  const pid_t pid = program.pid();
  const double windowBefore = procbench::ThreadCpuSeconds(pid, pid);
  const double treeBefore = procbench::TreeCpuSeconds(pid);
  const Clock::time_point start = Clock::now();
  std::this_thread::sleep_for(kIdleCpuWindow);
  const double window = procbench::ThreadCpuSeconds(pid, pid) - windowBefore;
  const double tree = procbench::TreeCpuSeconds(pid) - treeBefore;
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  if (!program.Running()) return std::nullopt;
  return IdleProcess{procbench::TreeMemoryOf(pid), 100 * window / wall, 100 * tree / wall};
}

}  // namespace

std::optional<IdleFigures> TimeIdle(const char* programPath, const char* floorPath) {
  std::vector<double> programWindow;
  std::vector<double> programTree;
  std::vector<double> floorWindow;
  IdleFigures figures;
  for (int pair = 0; pair < kIdlePairs; ++pair) {
    // Each turn's order swapped with the next's, so that neither always idles in the other's wake.
    std::optional<IdleProcess> floor;
    std::optional<IdleProcess> program;
    if (pair % 2 == 0) {
      floor = MeasureIdle(floorPath);
      program = MeasureIdle(programPath);
    } else {
      program = MeasureIdle(programPath);
      floor = MeasureIdle(floorPath);
    }
    if (!floor || !program) return std::nullopt;
    floorWindow.push_back(floor->windowPercent);
    programWindow.push_back(program->windowPercent);
    programTree.push_back(program->treePercent);
    figures.ratios.push_back(program->windowPercent / floor->windowPercent);
    figures.program.memory = program->memory;
  }
  figures.program.windowPercent = bench::Median(programWindow);
  figures.program.treePercent = bench::Median(programTree);
  figures.floorWindowPercent = bench::Median(floorWindow);
  return figures;
}

bool ReportIdle(const std::optional<IdleFigures>& idle) {
  if (!idle) {
    bench::Figure("the program did not stay up: no memory or idle figure");
    std::printf("check: idle check: the program did not stay up: FAIL\n");
    return false;
  }
  const IdleProcess& program = idle->program;
  bench::Figure("the program alone, ticker scrolling, no web address: %.1f MiB resident in its process tree (%d child "
                "processes)",
                program.memory.residentMiB, program.memory.descendants);
  bench::Figure("idling %lld s (medians of %zu, by turns), share of a core: the program's window thread %.2f %%, its "
                "process tree %.2f %% (the test-bed module's slot wait polls its files every 2 ms); a bare frame "
                "scrolling a line as the ticker does, its window thread %.2f %%",
                static_cast<long long>(kIdleCpuWindow.count()), idle->ratios.size(), program.windowPercent,
                program.treePercent, idle->floorWindowPercent);
  bench::RatioFigure("idle, share of a core the window's thread takes, program / bare frame scrolling a line, by turns",
                     idle->ratios, kIdleGoal);
  return bench::CheckBound("memory check: resident MiB of the idle program's process tree", program.memory.residentMiB,
                           kIdleMemoryBound);
}

}  // namespace uibench
