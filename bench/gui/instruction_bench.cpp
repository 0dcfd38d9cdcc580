// The main window's start, token insertion and idle window counted in instructions under callgrind,
// each beside its bare wxWidgets floor, on the test world (test-bed token, loopback service) under
// Xvfb: the counts of the program's own CPU work, which do not move with the machine's load as the
// clock's figures do (start_insert_bench). Each job has a file of its own:
//   - start (start_instructions.h): the main thread from the process's start to its window drawn whole;
//   - insertion (insertion_instructions.h): from the slot event to the tree rebuilt, the reading worker
//     and the UI thread, in a child run with kCountInsertionsFlag under callgrind;
//   - idle (idle_instructions.h): the window's thread per step of its news line.
// Arguments: how many runs of each (default 1: a count does not move from run to run; more show it), and
// by hand one part alone ("start", "insertion" or "idle"). CTest runs it under xvfb-run.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/gui/bench_toolkit.h"
#include "bench/gui/idle_instructions.h"
#include "bench/gui/insertion_instructions.h"
#include "bench/gui/insertion_timing.h"
#include "bench/gui/main_window_session.h"
#include "bench/gui/start_instructions.h"
#include "bench/gui/start_timing.h"
#include "bench/support/bound_check.h"
#include "tests/app/app_world.h"

namespace {

using namespace uibench;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Which parts a run counts.
struct Parts {
  bool start = true;
  bool insertion = true;
  bool idle = true;
};

std::optional<Parts> PartsOf(int argc, char** argv) {
  if (argc < 3) return Parts{};
  const std::string_view part = argv[2];
  if (part != "start" && part != "insertion" && part != "idle") return std::nullopt;
  return Parts{.start = part == "start", .insertion = part == "insertion", .idle = part == "idle"};
}

int Run(int runs, const Parts& parts) {
  const auto start = std::chrono::steady_clock::now();
  AppWorld world;
  world.ServeConfig(kTickerConfig);
  // The start as in the clock's bench: one token in its slot with a key pair and its certificate, the
  // looks learned with it out (start_insert_bench.cpp says why).
  std::fprintf(stderr, "process starts\n");
  const tokenbed::Token holderToken = world.bed.CreateToken({.label = "Holder", .inserted = false});
  world.bed.AddKeyPair(holderToken, {.containerName = "kw-holder"});
  std::string failure;
  const std::optional<StartLooks> looks =
      parts.start ? LearnStartLooks(KW_PROGRAM_PATH, KW_BARE_FRAME_PATH, failure) : std::nullopt;
  StartCounts starts;
  starts.failure = failure;
  if (looks && parts.start) {
    world.bed.Insert(holderToken.serial);
    starts = CountStarts(KW_PROGRAM_PATH, KW_BARE_FRAME_PATH, *looks, runs);
    world.bed.Remove(holderToken.serial);
  }

  const double startSeconds = SecondsSince(start);
  std::fprintf(stderr, "insertions\n");
  const std::vector<tokenbed::Token> tokens = parts.insertion ? MakeInsertionTokens(world) : std::vector<tokenbed::Token>{};
  const auto serialOf = [&tokens](int count) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (kInsertionCounts[i] == count) return tokens[i].serial;
    }
    return std::string();
  };
  const InsertionCounts insertions =
      parts.insertion ? CountInsertions({.bedFolder = world.bed.folder(),
                                         .serial100 = serialOf(100),
                                         .serial300 = serialOf(300),
                                         .rounds = runs})
                      : InsertionCounts{};

  const double insertionSeconds = SecondsSince(start) - startSeconds;
  std::fprintf(stderr, "the program idle\n");
  const IdleCounts idle = parts.idle ? CountIdle(KW_PROGRAM_PATH, KW_BARE_TICKER_FRAME_PATH, runs) : IdleCounts{};

  bench::Figure("cores %u, load average %s; instructions counted under callgrind, %d runs of each; on the clock the "
                "starts took %.0f s (their looks learned first), the insertions %.0f s, the idle windows %.0f s",
                std::thread::hardware_concurrency(), bench::LoadAverage().c_str(), runs, startSeconds, insertionSeconds,
                SecondsSince(start) - startSeconds - insertionSeconds);
  bool holds = true;
  if (parts.start) holds &= ReportStartCounts(starts);
  if (parts.insertion) holds &= ReportInsertionCounts(insertions);
  if (parts.idle) holds &= ReportIdleCounts(idle);
  return holds ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<InsertionCountRequest> counted = InsertionCountRequestOf(argc, argv);
  const int runs = !counted && argc >= 2 ? std::atoi(argv[1]) : 1;
  const std::optional<Parts> parts = PartsOf(argc, argv);
  if (runs < 1 || (!counted && (!parts || argc > 3))) {
    std::fprintf(stderr, "usage: %s [runs [start|insertion|idle]]\n", argv[0]);
    return 2;
  }
  return RunWithToolkit(argv, [&] { return counted ? RunCountedInsertions(*counted) : Run(runs, *parts); });
}
