#include "bench/gui/first_shows.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/keyward_dlg.h"
#include "bench/gui/machine_witness.h"
#include "bench/gui/main_window_session.h"
#include "bench/gui/page_show_timing.h"
#include "bench/gui/ui_work_goal.h"
#include "bench/support/bound_check.h"
#include "bench/support/holder_token.h"
#include "tests/app/app_world.h"
#include "token/p11_session.h"

namespace uibench {
namespace {

constexpr int kPageRounds = 9;  // for each page a fresh process in which it is shown
constexpr int kPageCertificates = 100;

std::string JoinedMillis(const std::vector<double>& values) {
  std::string text;
  for (const double value : values) {
    char figure[32];
    std::snprintf(figure, sizeof figure, "%s%.1f", text.empty() ? "" : ", ", value);
    text += figure;
  }
  return text;
}

// The goal and the witness that measured the machine beside the rounds.
struct Machine {
  const MachineWitness& witness;
  MachineWitness::Figures figures;
  double boundMs = 0;
};

// A round's stretch over the bound is excused only when the witness, doing the same kinds of work as
// the program, was stretched at the same moment by at least as much as the round went over: the machine
// then took that time from both.
struct Verdict {
  bool excused = false;
  std::string reason;
};

Verdict Judge(const Silence& round, const Machine& machine) {
  const double over = round.ownWork - machine.boundMs;
  const std::optional<MachineWitness::Run> beside = machine.witness.LongestRunDuring(round.ownWorkFrom, round.ownWorkTo);
  char text[256];
  if (!beside) {
    std::snprintf(text, sizeof text, "%.1f ms over; no run of the witness at the same moment", over);
    return {.excused = false, .reason = text};
  }
  const double stretched = beside->work - machine.figures.work;
  std::snprintf(text, sizeof text,
                "%.1f ms over; the witness's run at the same moment took %.1f ms against its median %.1f ms "
                "(stretched by %.1f ms)",
                over, beside->work, machine.figures.work, stretched);
  return {.excused = stretched >= over, .reason = text};
}

// What a page's first show is judged on: the second largest of its rounds' stretches less the excused
// ones. A stall of the UI thread's own core (time the kernel or the host takes from it) stretches one
// round now and then, and the witness, on another core, cannot see it to excuse it; work the program
// does in every show stretches every round alike, and the second largest shows it as the largest does.
// Each round over the bound is printed with whether it was excused, and why.
double SecondLargestNotExcused(const char* what, const SilenceRuns& runs, const Machine& machine) {
  std::vector<double> judged;
  int round = 0;
  for (const Silence& silence : runs.runs()) {
    ++round;
    if (silence.ownWork <= machine.boundMs) {
      judged.push_back(silence.ownWork);
      continue;
    }
    const Verdict verdict = Judge(silence, machine);
    bench::Figure("  %s, round %d: %.1f ms (about %.1f ms of it in the kernel, by the scheduler's ticks; %ld page "
                  "faults, %ld of them major), %s: %s",
                  what, round, silence.ownWork, silence.ownWorkInKernel,
                  silence.ownWorkMinorFaults + silence.ownWorkMajorFaults, silence.ownWorkMajorFaults,
                  verdict.excused ? "excused" : "not excused", verdict.reason.c_str());
    if (!verdict.excused) judged.push_back(silence.ownWork);
  }
  if (judged.size() < 2) return judged.empty() ? 0 : judged.front();
  std::partial_sort(judged.begin(), judged.begin() + 2, judged.end(), std::greater<>());
  return judged[1];
}

bool CheckInWitnessRuns(const std::string& what, double ms, const Machine& machine) {
  return bench::CheckBound("UI-thread check: longest stretch of its own work in the " + what +
                               ", in runs of the witness's fixed work",
                           ms / machine.figures.work, kUiWorkGoalInWitnessRuns);
}

// The figures of the pages' rounds, and their checks: each page's first show (and the certificate page's
// fill after the log-in) on the second largest of its rounds that the witness did not excuse, the
// certificate page's later show on the median.
bool PrintAndCheckPages(const PageShowRuns& shows, const Machine& machine) {
  if (!shows.failure.empty()) {
    std::printf("check: UI-thread check: the pages in fresh processes: %s: FAIL\n", shows.failure.c_str());
    return false;
  }
  bench::Figure("the pages the tree shows, each round of each page in a fresh process (%d rounds, by turns), a token "
                "with %d certificates: longest UI-thread silence, medians (on the wall / less its waits for a core / "
                "its own work), and each round's own work",
                kPageRounds, kPageCertificates);
  bench::Figure("the witness meanwhile: %d runs of its fixed work (a fixed text laid out and drawn into an image), "
                "median %.2f ms, largest %.1f ms; the goal %.1f runs of it, so %.1f ms on this machine now",
                machine.figures.runs, machine.figures.work, machine.figures.largest, kUiWorkGoalInWitnessRuns,
                machine.boundMs);
  bool holds = true;
  for (const PageRuns& page : shows.pages) {
    std::vector<std::pair<std::string, const SilenceRuns*>> steps = {{"first show", &page.firstShow}};
    if (IsCertificatePage(*page.page)) steps.push_back({"tree filled after the log-in", &page.fillAfterLogIn});
    for (const auto& [step, runs] : steps) {
      const std::string what = std::string(page.page->name) + " page, " + step;
      const Silence medians = runs->Medians();
      bench::Figure("%s: %.1f / %.1f / %.1f ms; own work by round: %s ms", what.c_str(), medians.wall,
                    medians.lessCoreWaits, medians.ownWork, JoinedMillis(runs->OwnWork()).c_str());
      const double judged = SecondLargestNotExcused(what.c_str(), *runs, machine);
      holds &= CheckInWitnessRuns(what + ", second largest of the fresh processes' rounds not excused", judged,
                                  machine);
    }
    if (IsCertificatePage(*page.page)) {
      const Silence later = page.laterShow.Medians();
      bench::Figure("certificates page, later show: %.1f / %.1f / %.1f ms; own work by round: %s ms", later.wall,
                    later.lessCoreWaits, later.ownWork, JoinedMillis(page.laterShow.OwnWork()).c_str());
      holds &= CheckInWitnessRuns("certificate page's later show, median of the fresh processes", later.ownWork,
                                  machine);
    }
  }
  return holds;
}

}  // namespace

int RunFirstShows() {
  AppWorld world;
  world.ServeConfig(kTickerConfig);
  const tokenbed::Token token =
      bench::MakeHolderToken(world.bed, {.label = "Pages", .inserted = false}, kPageCertificates);
  MachineWitness witness;
  const PageShowRuns shows = TimePagesInProcesses(kPageRounds, world.bed.folder(), token.serial);
  const MachineWitness::Figures figures = witness.Stop();
  const bool holds =
      PrintAndCheckPages(shows, {.witness = witness, .figures = figures, .boundMs = UiWorkBoundMs(figures.work)});
  bench::Figure("cores %u, load average %s", std::thread::hardware_concurrency(), bench::LoadAverage().c_str());
  return holds ? 0 : 1;
}

int RunPageRound(const PageRunRequest& request) {
  const TreePage* page = TreePageOfKey(request.pageKey);
  if (!page) {
    std::fprintf(stderr, "no page of the tree has the key %s\n", request.pageKey.c_str());
    return 1;
  }
  AppWorld world;
  world.ServeConfig(kTickerConfig);
  world.bed.CopyTokensOf(request.bedFolder);
  const tokenbed::TokenSpec made;  // the parent's tokens are made with the default PINs
  const tokenbed::Token token{.serial = request.serial, .label = made.label, .soPin = made.soPin, .userPin = made.userPin};
  if (P11LoadModule() != 1) {
    std::fprintf(stderr, "the module does not load\n");
    return 1;
  }
  CancelEveryModal cancel;
  cancel.Register();
  std::unique_ptr<CKeywardDlg> dlg;
  OpenWindow(dlg);
  const std::optional<PageRound> round = TimePage(*page, world.bed, token, kPageCertificates, *dlg);
  CloseWindowAndModule(dlg);
  if (!round) return 1;
  WritePageReport(request.report, *round);
  return 0;
}

}  // namespace uibench
