#include "bench/gui/insertion_timing.h"

#include <wx/app.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/keyward_dlg.h"
#include "bench/gui/bare_frame_read.h"
#include "bench/gui/main_window_session.h"
#include "bench/gui/stretch_rounds.h"
#include "bench/gui/ui_work_goal.h"
#include "bench/gui/witness_process.h"
#include "bench/support/bound_check.h"
#include "bench/support/holder_token.h"
#include "tests/gui_support/event_pump.h"
#include "token/p11_globals.h"
#include "token/p11_session.h"
#include "ui/worker_threads.h"

namespace uibench {
namespace {

constexpr int kInsertRuns = 15;
// The goals the clock's figures are shown beside (the instruction checks judge the work): the insertion
// of 100 certificates 1.25 times the bare frame's (the token layer's fifth over a bare read, and the steps
// a bare read has not within a twentieth of the read), and a certificate from 100 to 300 1.2 times the
// bare read's (the token layer's own goal: a cost that grows faster than the count shows there first).
constexpr char kHundredGoal[] = "1.25";
constexpr char kPerCertificateGoal[] = "1.2";
constexpr std::chrono::milliseconds kIdleWindowWatch{1500};  // the main window's own silences, idle

std::size_t IndexOf(int count) {
  return static_cast<std::size_t>(std::ranges::find(kInsertionCounts, count) - std::begin(kInsertionCounts));
}

const InsertionFigures& FiguresOf(const std::vector<InsertionFigures>& side, int count) { return side[IndexOf(count)]; }

// Milliseconds per certificate from the fewer certificates to the more.
double PerCertificate(const std::vector<InsertionFigures>& side, int fewer, int more) {
  return (FiguresOf(side, more).insert - FiguresOf(side, fewer).insert) / (more - fewer);
}

// One insertion: the time to the tree rebuilt and the UI thread's longest silence until the
// synchronisation's end.
struct Insertion {
  double ms = 0;
  Silence uiBlock;
};

// Nothing when the token was not taken in.
std::optional<Insertion> TimeMainWindowInsertion(AppWorld& world, CKeywardDlg& dlg, const tokenbed::Token& token,
                                                 int count, UiHeartbeat& heartbeat) {
  const Clock::time_point start = Clock::now();
  world.bed.Insert(token.serial);
  // Putting the token in is the bench's own work on this thread (files moved for the module): the
  // program's silence is counted from its end.
  heartbeat.Begin();
  if (!RunLoopUntil([&] { return dlg.m_bTokenPresent && dlg.m_certContexts.size() == static_cast<std::size_t>(count); })) {
    heartbeat.End();
    return std::nullopt;
  }
  Insertion insertion{.ms = Millis(Clock::now() - start).count(), .uiBlock = {}};
  // The synchronisation that follows is the user's wait too: its UI work counts for the block.
  RunLoopUntil([&] { return dlg.m_nTokenState == 3 && ui::RunningWorkerCount() == 1; }, std::chrono::seconds(3));
  insertion.uiBlock = heartbeat.End();
  world.bed.Remove(token.serial);
  RunLoopUntil([&] { return !dlg.m_bTokenPresent && ui::RunningWorkerCount() == 1; }, std::chrono::seconds(3));
  dlg.m_certContexts.clear();
  return insertion;
}

std::optional<Insertion> TimeBareInsertion(AppWorld& world, BareFrame& frame, const tokenbed::Token& token, int count) {
  const Clock::time_point start = Clock::now();
  world.bed.Insert(token.serial);
  // The same way to the token as the program's: the slot event, then a session on it.
  AwaitSlotEvent();
  frame.OpenSessionAndRead();
  const bool read = RunLoopUntil([&] { return frame.filled() == static_cast<std::size_t>(count); });
  const Insertion insertion{.ms = Millis(Clock::now() - start).count(), .uiBlock = {}};
  world.bed.Remove(token.serial);
  AwaitSlotEvent();
  if (!read) return std::nullopt;
  return insertion;
}

// One side's insertions (the bare frame's or the main window's), gathered round after round.
class InsertionsByCount {
 public:
  InsertionsByCount() : m_times(std::size(kInsertionCounts)) {
    for (const int count : kInsertionCounts) m_figures.push_back({.count = count, .insert = 0, .uiBlock = {}});
  }

  // Every token put in once, the counts in order; one not taken in before is left out from then on.
  template <typename InsertOnce>
  void Round(InsertOnce&& insertOnce) {
    for (std::size_t i = 0; i < m_figures.size(); ++i) {
      if (m_figures[i].insert < 0) continue;  // not taken in before: no figure
      const std::optional<Insertion> insertion = insertOnce(i);
      if (!insertion) {
        m_figures[i].insert = -1;
        continue;
      }
      m_times[i].push_back(insertion->ms);
      m_figures[i].uiBlock.Add(insertion->uiBlock);
    }
  }

  // Whether the count's token was taken in every round.
  bool TakenIn(int count) const { return FiguresOf(m_figures, count).insert >= 0; }

  // Each round's time for the count.
  const std::vector<double>& Times(int count) const { return m_times[IndexOf(count)]; }

  // Each round's milliseconds per certificate from the fewer certificates to the more.
  std::vector<double> PerCertificateByRound(int fewer, int more) const {
    std::vector<double> costs;
    for (std::size_t round = 0; round < std::min(Times(fewer).size(), Times(more).size()); ++round) {
      costs.push_back((Times(more)[round] - Times(fewer)[round]) / (more - fewer));
    }
    return costs;
  }

  // The medians per count, of the times and of the silences; -1 for a count not taken in.
  std::vector<InsertionFigures> Medians() const {
    std::vector<InsertionFigures> figures = m_figures;
    for (std::size_t i = 0; i < figures.size(); ++i) {
      if (figures[i].insert >= 0) figures[i].insert = bench::Median(m_times[i]);
    }
    return figures;
  }

 private:
  std::vector<std::vector<double>> m_times;
  std::vector<InsertionFigures> m_figures;
};

}  // namespace

std::vector<tokenbed::Token> MakeInsertionTokens(AppWorld& world) {
  std::vector<tokenbed::Token> tokens;
  for (const int count : kInsertionCounts) {
    tokens.push_back(
        bench::MakeHolderToken(world.bed, {.label = "Bench " + std::to_string(count), .inserted = false}, count));
  }
  return tokens;
}

// The bare frame's insertions and the main window's by turns, kInsertRuns rounds: each round puts every
// token in once into the bare frame and once into a main window opened for the round, the bare frame
// first in even rounds and the main window first in odd ones, so that a burst of the machine's load falls
// on the floor and the program, and on all the counts, alike, and neither always runs in the other's
// wake. The bare read needs the slots to itself (a main window's watcher would take their events): the
// window is closed, and the module loaded afresh, before the bare frame's turn.
InsertionRounds TimeInsertionRounds(AppWorld& world, const std::vector<tokenbed::Token>& tokens,
                                    std::unique_ptr<CKeywardDlg>& dlg) {
  InsertionsByCount bare;
  InsertionsByCount main;
  InsertionRounds rounds;
  UiHeartbeat heartbeat;
  CancelEveryModal cancel;
  cancel.Register();
  WitnessProcess witness;
  const auto bareTurn = [&] {
    CloseWindowAndReloadModule(dlg);
    BareFrame frame;
    gui_test::PumpEvents();
    bare.Round([&](std::size_t i) { return TimeBareInsertion(world, frame, tokens[i], kInsertionCounts[i]); });
  };
  const auto mainTurn = [&](int round) {
    CloseWindowAndReloadModule(dlg);
    OpenWindow(dlg);
    if (round == 0) {
      // What the machine's load alone does to the UI thread: its longest silence while the window idles.
      heartbeat.Begin();
      RunLoopUntil([] { return false; }, kIdleWindowWatch);
      rounds.idleWindow = heartbeat.End();
    }
    main.Round([&](std::size_t i) {
      return TimeMainWindowInsertion(world, *dlg, tokens[i], kInsertionCounts[i], heartbeat);
    });
  };
  for (int round = 0; round < kInsertRuns; ++round) {
    if (round % 2 == 0) {
      bareTurn();
      mainTurn(round);
    } else {
      mainTurn(round);
      bareTurn();
    }
  }
  rounds.machine = witness.Stop();
  CloseWindowAndModule(dlg);
  rounds.bare = bare.Medians();
  rounds.main = main.Medians();
  if (bare.TakenIn(100) && main.TakenIn(100)) rounds.hundredRatios = bench::PairRatios(main.Times(100), bare.Times(100));
  if (bare.TakenIn(100) && bare.TakenIn(300) && main.TakenIn(100) && main.TakenIn(300)) {
    rounds.perCertificateRatios =
        bench::PairRatios(main.PerCertificateByRound(100, 300), bare.PerCertificateByRound(100, 300));
  }
  return rounds;
}

bool ReportInsertions(const InsertionRounds& rounds) {
  bench::Figure("insertion to tree rebuilt (medians of %d, by turns with the bare frame): certificates, main window, "
                "bare frame, ratio, longest UI-thread silence from the insertion to the synchronisation's end (on the "
                "wall / less the machine's delays / its own work), less the machine's delays in runs of the witness "
                "about each round (median of the rounds)",
                kInsertRuns);
  double largestInWitnessRuns = 0;
  bool everyRoundWitnessed = true;
  bool allTakenIn = true;
  for (std::size_t i = 0; i < rounds.main.size(); ++i) {
    const InsertionFigures& main = rounds.main[i];
    const InsertionFigures& bare = rounds.bare[i];
    if (main.insert < 0 || bare.insert < 0) {
      bench::Figure("%3d: not taken in within 10 s: main window %.1f ms, bare frame %.1f ms", main.count, main.insert,
                    bare.insert);
      allTakenIn = false;
      continue;
    }
    const Silence silence = main.uiBlock.Medians();
    std::vector<double> inWitnessRuns;
    for (const Silence& round : main.uiBlock.runs()) {
      if (const std::optional<double> runs = InWitnessRuns(round, &Silence::lessMachineWaits, rounds.machine)) {
        inWitnessRuns.push_back(*runs);
      }
    }
    const double median = inWitnessRuns.empty() ? 0 : bench::Median(inWitnessRuns);
    everyRoundWitnessed &= inWitnessRuns.size() == main.uiBlock.runs().size();
    largestInWitnessRuns = std::max(largestInWitnessRuns, median);
    bench::Figure("%3d: %6.1f ms, %6.1f ms, %.2f, %.1f / %.1f / %.1f ms, %.2f witness runs (less the machine's delays "
                  "at most %.1f ms in any round)",
                  main.count, main.insert, bare.insert, main.insert / bare.insert, silence.wall, silence.lessMachineWaits,
                  silence.ownWork, median, main.uiBlock.Longest(&Silence::lessMachineWaits));
  }
  bench::Figure("longest UI-thread silence of the idle window over %.1f s (the machine's share): %.1f / %.1f / %.1f ms",
                std::chrono::duration<double>(kIdleWindowWatch).count(), rounds.idleWindow.wall,
                rounds.idleWindow.lessMachineWaits, rounds.idleWindow.ownWork);
  const WitnessRuns::Figures machine = rounds.machine.Overall();
  bench::Figure("the witness meanwhile, in a process of its own: %d runs of its fixed work, median %.2f ms, largest "
                "%.1f ms; the UI-thread goal %.1f runs of it about each round",
                machine.runs, machine.work, machine.largest, kUiWorkGoalInWitnessRuns);
  if (!allTakenIn) {
    std::printf("check: insertion check: a token was not taken in: FAIL\n");
    return false;
  }
  const double mainFew = PerCertificate(rounds.main, 10, 100);
  const double mainMany = PerCertificate(rounds.main, 100, 300);
  const double bareFew = PerCertificate(rounds.bare, 10, 100);
  const double bareMany = PerCertificate(rounds.bare, 100, 300);
  bench::Figure("ms per certificate from 10 to 100 and from 100 to 300: main window %.3f and %.3f (growth %.3f), bare "
                "frame %.3f and %.3f (growth %.3f)",
                mainFew, mainMany, mainMany / mainFew, bareFew, bareMany, bareMany / bareFew);
  bench::RatioFigure("insertion of 100 certificates to the tree rebuilt, main window / bare frame", rounds.hundredRatios,
                     kHundredGoal);
  bench::RatioFigure("ms per certificate from 100 to 300, main window / bare frame", rounds.perCertificateRatios,
                     kPerCertificateGoal);
  if (!everyRoundWitnessed) {
    std::printf("check: UI-thread check: an insertion with no run of the witness about it: FAIL\n");
    return false;
  }
  return bench::CheckBound("UI-thread check: longest silence less the machine's delays in an insertion and its "
                           "synchronisation, in runs of the witness's fixed work about each round, the median of the "
                           "rounds, the largest of the four tokens'",
                           largestInWitnessRuns, kUiWorkGoalInWitnessRuns);
}

}  // namespace uibench
