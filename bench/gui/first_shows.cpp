/*
 * Runs the pages' first-shows benchmark from two sides of one program. The parent makes one round
 * kind per tree page, runs the rounds by turns in fresh child processes while a machine witness
 * runs beside them, then prints the figures and checks each step against the runs. Each child gets
 * the parent's token bed folder, the token's serial and a page key. It rebuilds a world on a copy
 * of that bed, times the page in a main window of its own and writes its figures to the report.
 */
#include "bench/gui/first_shows.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/keyward_dlg.h"
#include "bench/gui/machine_witness.h"
#include "bench/gui/main_window_session.h"
#include "bench/gui/page_show_timing.h"
#include "bench/gui/stretch_rounds.h"
#include "bench/gui/ui_work_goal.h"
#include "bench/support/bound_check.h"
#include "bench/support/holder_token.h"
#include "tests/app/app_world.h"
#include "token/p11_session.h"

namespace uibench {
namespace {

constexpr int kPageRounds = 9;  // for each page a fresh process in which it is shown
constexpr int kPageCertificates = 100;
// A round's report: the first show, the certificate page's fill after the log-in and its later show (none
// for the other pages).
constexpr std::size_t kRoundSteps = 3;

// Every page the tree shows, a kind of round of its own: each round a fresh process on a copy of the bed's
// token.
std::vector<RoundKind> Pages(const std::filesystem::path& bedFolder, const std::string& serial) {
  std::vector<RoundKind> pages;
  for (const TreePage& page : TreePages()) {
    const std::string name = std::string(page.name) + " page";
    std::vector<StepRounds> steps{{name + ", first show", kUiWorkGoalInWitnessRuns, &Silence::lessMachineWaits}};
    // Only the certificate page gets these two further steps, so its kind has three steps and
    // every other page one, while each child always reports kRoundSteps figures.
    if (IsCertificatePage(page)) {
      steps.emplace_back(name + ", tree filled after the log-in", kUiWorkGoalInWitnessRuns, &Silence::lessMachineWaits);
      steps.emplace_back(name + ", later show", kUiWorkGoalInWitnessRuns, &Silence::lessMachineWaits);
    }
    pages.push_back({.name = name,
                     .run = [bedFolder, serial, key = std::string(page.key)] {
                       return RunRoundProcess(kPageRunFlag, {bedFolder.string(), serial, key}, kRoundSteps);
                     },
                     .steps = std::move(steps)});
  }
  return pages;
}

}  // namespace

int RunFirstShows() {
  AppWorld world;
  world.ServeConfig(kTickerConfig);
  const tokenbed::Token token =
      bench::MakeHolderToken(world.bed, {.label = "Pages", .inserted = false}, kPageCertificates);
  std::vector<RoundKind> pages = Pages(world.bed.folder(), token.serial);
  MachineWitness witness;
  // The witness runs through every round, so its runs cover all their moments.
  const std::string failure = RunRounds(pages, kPageRounds, witness);
  // Stopped before the failure is looked at, so the witness ends whether the rounds failed or not.
  const WitnessRuns runs = witness.Stop();
  if (!failure.empty()) {
    std::printf("check: UI-thread check: the pages in fresh processes: %s: FAIL\n", failure.c_str());
    return 1;
  }
  const WitnessRuns::Figures figures = runs.Overall();
  bench::Figure("the pages the tree shows, each round of each page in a fresh process (%d rounds, by turns), a token "
                "with %d certificates: the UI thread's longest silence less the machine's delays; the witness "
                "meanwhile: %d runs of its fixed work (a fixed text laid out and drawn into an image), median %.2f ms, "
                "largest %.1f ms; the goal %.1f runs of it about each round",
                kPageRounds, kPageCertificates, figures.runs, figures.work, figures.largest, kUiWorkGoalInWitnessRuns);
  bool holds = true;
  for (const RoundKind& page : pages) {
    // Uses &= rather than a short-circuit, so every step of every page prints its report even
    // after one has failed.
    for (const StepRounds& step : page.steps) holds &= step.Report(runs);
  }
  bench::Figure("cores %u, load average %s", std::thread::hardware_concurrency(), bench::LoadAverage().c_str());
  return holds ? 0 : 1;
}

std::optional<RoundRequest> PageRoundRequestOf(int argc, char** argv) {
  return RoundRequestOf(argc, argv, kPageRunFlag, 3);
}

int RunPageRound(const RoundRequest& request) {
  const std::filesystem::path bedFolder = request.arguments[0];
  const std::string& serial = request.arguments[1];
  const TreePage* page = TreePageOfKey(request.arguments[2]);
  if (!page) {
    std::fprintf(stderr, "no page of the tree has the key %s\n", request.arguments[2].c_str());
    return 1;
  }
  AppWorld world;
  world.ServeConfig(kTickerConfig);
  world.bed.CopyTokensOf(bedFolder);
  const tokenbed::TokenSpec made;  // the parent's tokens are made with the default PINs
  const tokenbed::Token token{.serial = serial, .label = made.label, .soPin = made.soPin, .userPin = made.userPin};
  // On failure the child returns before any window is opened, and writes no report.
  if (P11LoadModule() != 1) {
    std::fprintf(stderr, "the module does not load\n");
    return 1;
  }
  CancelEveryModal cancel;
  cancel.Register();
  std::unique_ptr<CKeywardDlg> dlg;
  OpenWindow(dlg);
  const std::optional<PageRound> round = TimePage(*page, world.bed, token, kPageCertificates, *dlg);
  // Closed before the result is checked, so the window and module are released even when timing
  // the page failed.
  CloseWindowAndModule(dlg);
  if (!round) return 1;
  // The order must match the steps the parent built: first show, then the fill after the log-in,
  // then the later show.
  WriteRoundReport(request.report, {round->firstShow, round->fillAfterLogIn, round->laterShow});
  return 0;
}

}  // namespace uibench
