#pragma once

#include <memory>
#include <vector>

#include "bench/gui/ui_heartbeat.h"
#include "bench/gui/witness_runs.h"
#include "tests/app/app_world.h"

class CKeywardDlg;

// Token insertion, the token put into its slot to the tree rebuilt for it, for 1, 10, 100 and 300
// certificates: the main window against a bare frame with a tree that reads the same certificates with a
// bare Cryptoki loop on a worker (each parsed once) and fills its tree with their names, both driven by
// the toolkit's own event loop in this process. Round after round, each round putting the four tokens in
// by turns into the bare frame and into a main window opened for the round (the bare frame first in even
// rounds, the main window in odd ones), so that the machine's speed, which drifts over minutes, falls on
// both sides of each round alike. Beside the main window's: the UI thread's longest silence less the
// machine's delays (its own work, and its waits for locks, for threads it joins, for the display) from
// the insertion to the synchronisation's end, with a witness measuring the machine's speed meanwhile in a
// process of its own.
namespace uibench {

// Certificates on the insertions' tokens.
inline constexpr int kInsertionCounts[] = {1, 10, 100, 300};

// The tokens with those many certificates, made once and then put in and out of their slots.
std::vector<tokenbed::Token> MakeInsertionTokens(AppWorld& world);

struct InsertionFigures {
  int count = 0;      // certificates on the token
  double insert = 0;  // ms, median; negative when not taken in
  SilenceRuns uiBlock;
};

struct InsertionRounds {
  std::vector<InsertionFigures> bare;  // by count, as kInsertionCounts
  std::vector<InsertionFigures> main;
  // Each round's main window over the bare frame: the insertion of 100 certificates, and a certificate's
  // cost from 100 to 300 (empty when a side did not take a token in).
  std::vector<double> hundredRatios;
  std::vector<double> perCertificateRatios;
  Silence idleWindow;  // the main window's longest silence while it idles, the machine's share
  WitnessRuns machine;  // the witness beside the rounds
};

// The module must be loaded; dlg is the window to end first (if any), and ends empty.
InsertionRounds TimeInsertionRounds(AppWorld& world, const std::vector<tokenbed::Token>& tokens,
                                    std::unique_ptr<CKeywardDlg>& dlg);

// Prints the figures and the checks; whether they hold.
bool ReportInsertions(const InsertionRounds& rounds);

}  // namespace uibench
