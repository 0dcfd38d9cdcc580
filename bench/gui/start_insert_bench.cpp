// Start, token insertion and the pages of the main window, beside bare wxWidgets frames, on the test
// world (test-bed token, loopback service) under Xvfb. Each job has a file of its own:
//   - start (start_timing.h): from spawning the process to the first frame on the screen that shows its
//     main window whole, the program against a bare frame with a tree, by turns;
//   - the start's deferred work (start_work_timing.h): from the main window's first frame until what
//     the start sets going after it is done, the UI thread's longest silence, each round in a process of
//     its own just started (run with kStartWorkRunFlag);
//   - insertion (insertion_timing.h): a token put into its slot to the tree rebuilt for it, the main
//     window against a bare frame's read and tree, round by round, with the UI thread's longest
//     silences less the machine's delays against the machine's own speed;
//   - idle (idle_timing.h): the program left to idle, its news ticker scrolling, against a bare frame
//     scrolling a line, and its memory;
//   - first shows (first_shows.h), run with kFirstShowsFlag as a benchmark of its own: every page the
//     tree shows, each round in a process of its own just started (run with kPageRunFlag);
//   - the machine's witness beside the insertions (witness_process.h), run with kWitnessFlag.
// CTest runs it under xvfb-run.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/keyward_dlg.h"
#include "bench/gui/bench_toolkit.h"
#include "bench/gui/first_shows.h"
#include "bench/gui/idle_timing.h"
#include "bench/gui/insertion_timing.h"
#include "bench/gui/main_window_session.h"
#include "bench/gui/start_timing.h"
#include "bench/gui/start_work_timing.h"
#include "bench/gui/witness_process.h"
#include "bench/support/bound_check.h"
#include "tests/app/app_world.h"
#include "token/p11_session.h"

namespace {

using namespace uibench;

int Run() {
  AppWorld world;
  // The news ticker scrolls in the idle program, as it does once the configuration has its text.
  world.ServeConfig(kTickerConfig);
  // The processes start as the holder meets the program: one token in its slot, with a key pair and its
  // certificate. The module reads every token it keeps as it starts, so this comes before the tokens of
  // the insertions below (hundreds of objects no holder keeps) are made. The windows' looks are learned
  // with it out of its slot: the program takes a token in only after its first frame (its configuration
  // step comes first), so the look it settles to without one is the one its first frame must show.
  std::fprintf(stderr, "process starts\n");
  const tokenbed::Token holderToken = world.bed.CreateToken({.label = "Holder", .inserted = false});
  world.bed.AddKeyPair(holderToken, {.containerName = "kw-holder"});
  std::string failure;
  const std::optional<StartLooks> looks = LearnStartLooks(KW_PROGRAM_PATH, KW_BARE_FRAME_PATH, failure);
  ProcessStarts starts;
  starts.failure = failure;
  if (looks) {
    world.bed.Insert(holderToken.serial);
    starts = TimeProcessStarts(KW_PROGRAM_PATH, KW_BARE_FRAME_PATH, *looks);
    world.bed.Remove(holderToken.serial);
  }
  std::fprintf(stderr, "the start's deferred work\n");
  const StartWorkRounds startWork = TimeStartWork();

  const std::vector<tokenbed::Token> tokens = MakeInsertionTokens(world);
  if (P11LoadModule() != 1) {
    std::printf("the module does not load\n");
    return 1;
  }
  std::fprintf(stderr, "windows made in this process\n");
  std::unique_ptr<CKeywardDlg> dlg;
  const InProcessStarts inProcess = TimeInProcessStarts(dlg);

  // The insertions on windows of their own, each window's watcher the only one, up as the holder meets
  // it, by turns with the bare frame's.
  std::fprintf(stderr, "insertions\n");
  const InsertionRounds insertions = TimeInsertionRounds(world, tokens, dlg);

  std::fprintf(stderr, "the program idle\n");
  const std::optional<IdleFigures> idle = TimeIdle(KW_PROGRAM_PATH, KW_BARE_TICKER_FRAME_PATH);

  bench::Figure("cores %u, load average %s", std::thread::hardware_concurrency(), bench::LoadAverage().c_str());
  bool holds = ReportStarts(starts, inProcess);
  holds &= ReportStartWork(startWork);
  holds &= ReportInsertions(insertions);
  holds &= ReportIdle(idle);
  return holds ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A child of the first shows (kPageRunFlag) or of the start's deferred work (kStartWorkRunFlag), the
  // witness beside the insertions (kWitnessFlag), the first shows (kFirstShowsFlag), or the rest of the
  // bench.
  const std::optional<RoundRequest> pageRun = PageRoundRequestOf(argc, argv);
  const std::optional<RoundRequest> startWorkRun = StartWorkRoundRequestOf(argc, argv);
  const std::optional<std::filesystem::path> witnessReport = WitnessReportOf(argc, argv);
  if (witnessReport && !BlockTermination()) return 1;
  const bool firstShows = argc == 2 && std::string_view(argv[1]) == kFirstShowsFlag;
  return RunWithToolkit(argv, [&] {
    return pageRun         ? RunPageRound(*pageRun)
           : startWorkRun  ? RunStartWorkRound(*startWorkRun)
           : witnessReport ? RunWitnessUntilTerminated(*witnessReport)
           : firstShows    ? RunFirstShows()
                           : Run();
  });
}
