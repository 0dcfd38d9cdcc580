#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/gui/drawn_window_watch.h"

class CKeywardDlg;

// The start as the holder sees it: a program spawned as a process of its own, to the first frame on the
// screen that shows its main window whole (DrawnWindowWatch: its tree with its expand buttons, every
// control drawn), the program and the bare frame with a tree (bare_tree_frame, its tree's expand
// buttons showing too) by turns. Beside it, for information, each window made in this process to its
// first paint.
namespace uibench {

// What each window shows once it has settled, learned from a start of its own, which also brings
// their files into the cache: what the timed starts' first whole frame must show.
struct StartLooks {
  DrawnWindowWatch::Look program;
  DrawnWindowWatch::Look bare;
};

// Nothing, and why, when a window did not show or could not be read.
std::optional<StartLooks> LearnStartLooks(const char* programPath, const char* barePath, std::string& failure);

struct StartSide {
  std::vector<double> drawn;      // ms from the spawn to the first frame that showed the window whole
  std::vector<double> mapped;     // ms from the spawn to the window mapped
  std::vector<int> framesBefore;  // frames after the map that showed part of the window first
  // Frames after the map that showed the window in one colour all over that is not its background.
  std::vector<int> blankFrames;
  // The main thread up to that frame: ms on a core, and ready to run while it waited for one.
  std::vector<double> mainOnCore;
  std::vector<double> mainWaitingForCore;
};

struct ProcessStarts {
  StartSide program;
  StartSide bare;
  // Each pair's program over bare frame: from the spawn to the window drawn whole, and from the map to it.
  std::vector<double> drawnRatios;
  std::vector<double> afterMapRatios;
  int programComparedRows = 0;  // of the looks, the rows compared (a scrolling line's are not)
  int bareComparedRows = 0;
  std::string failure;  // which did not show and why, when one did not
};

ProcessStarts TimeProcessStarts(const char* programPath, const char* barePath, const StartLooks& looks);

// Each window made in this process to its first paint, ms: the main window on a freshly loaded module,
// against the bare frame.
struct InProcessStarts {
  std::vector<double> main;
  std::vector<double> bare;
};

// The module must be loaded; dlg is the window to end first (if any), and ends with the last one made.
InProcessStarts TimeInProcessStarts(std::unique_ptr<CKeywardDlg>& dlg);

// Prints the figures and the checks; whether they hold.
bool ReportStarts(const ProcessStarts& starts, const InProcessStarts& inProcess);

}  // namespace uibench
