#include "bench/gui/start_work_timing.h"

#include <wx/window.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/keyward_dlg.h"
#include "bench/gui/machine_witness.h"
#include "bench/gui/main_window_session.h"
#include "bench/gui/page_show_timing.h"
#include "bench/support/bound_check.h"
#include "tests/app/app_world.h"
#include "token/p11_session.h"
#include "ui/worker_threads.h"

namespace uibench {
namespace {

constexpr int kStartWorkRounds = 9;
// The longest the UI thread may leave the holder's clicks unanswered while the start's deferred work
// runs, in runs of the witness's fixed work: 50 runs, 100 ms where a run takes 2 ms as on the 8-core
// EPYC, the tenth of a second within which a holder takes an answer for instant.
constexpr double kStartWorkGoalInWitnessRuns = 50;
// The deferred work hangs on the main window's timer, a tick a second (token work at the start puts the
// pages made ahead to a later tick): once it is done, the watch goes on for two ticks more, in which what
// its last step set going (the last page drawn off-screen) and what the next ticks do have run.
constexpr std::chrono::milliseconds kTicksAfterDone{2000};
constexpr std::chrono::seconds kStartWorkLimit{20};

bool StartWorkDone(CKeywardDlg& dlg) {
  return dlg.m_bStartWorkBegun && dlg.m_bSlotThreadStarted && dlg.m_bTokenPresent && dlg.m_nTokenState == 3 &&
         PagesMadeAhead(dlg) && ui::RunningWorkerCount() == 1;
}

}  // namespace

StartWorkRounds TimeStartWork() {
  std::vector<RoundKind> kinds{{.name = "the start's deferred work",
                                .run = [] { return RunRoundProcess(kStartWorkRunFlag, {}, 1); },
                                .steps = {{"the start's deferred work, from the window's first frame",
                                           kStartWorkGoalInWitnessRuns, &Silence::lessMachineWaits}}}};
  MachineWitness witness;
  StartWorkRounds work;
  work.failure = RunRounds(kinds, kStartWorkRounds, witness);
  work.witness = witness.Stop();
  work.rounds = std::move(kinds.front());
  return work;
}

bool ReportStartWork(const StartWorkRounds& work) {
  if (!work.failure.empty()) {
    std::printf("check: UI-thread check: the start's deferred work in fresh processes: %s: FAIL\n", work.failure.c_str());
    return false;
  }
  const WitnessRuns::Figures figures = work.witness.Overall();
  bench::Figure("the start's deferred work, each round a main window made in a fresh process with a token in its "
                "slot (%d rounds): the UI thread's longest silence less the machine's delays, from the end of the "
                "window's first frame until the work is done and two ticks of its timer more; the witness meanwhile: "
                "median %.2f ms, largest %.1f ms; the goal %.0f runs of it about each round",
                kStartWorkRounds, figures.work, figures.largest, kStartWorkGoalInWitnessRuns);
  return work.rounds.steps.front().Report(work.witness);
}

std::optional<RoundRequest> StartWorkRoundRequestOf(int argc, char** argv) {
  return RoundRequestOf(argc, argv, kStartWorkRunFlag, 0);
}

int RunStartWorkRound(const RoundRequest& request) {
  AppWorld world;
  world.ServeConfig(kTickerConfig);
  // As the start bench's holder: one token in its slot, with a key pair and its certificate.
  const tokenbed::Token token = world.bed.CreateToken({.label = "Holder"});
  world.bed.AddKeyPair(token, {.containerName = "kw-holder"});
  if (P11LoadModule() != 1) {
    std::fprintf(stderr, "the module does not load\n");
    return 1;
  }
  CancelEveryModal cancel;
  cancel.Register();
  UiHeartbeat heartbeat;
  auto dlg = std::make_unique<CKeywardDlg>();
  dlg->Create(nullptr, true);
  bool painted = false;
  dlg->GetWindow()->Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
    painted = true;
    event.Skip();
  });
  // The loop's checks run between frames: the first one after the paint finds the frame ended.
  const bool shown = RunLoopUntil([&] { return painted; });
  heartbeat.Begin();
  const bool done = shown && RunLoopUntil([&] { return StartWorkDone(*dlg); }, kStartWorkLimit);
  if (done) RunLoopUntil([] { return false; }, kTicksAfterDone);
  const Silence silence = heartbeat.End();
  CloseWindowAndModule(dlg);
  if (!done) {
    std::fprintf(stderr, "the start's deferred work was not done within %lld s\n",
                 static_cast<long long>(kStartWorkLimit.count()));
    return 1;
  }
  WriteRoundReport(request.report, {silence});
  return 0;
}

}  // namespace uibench
