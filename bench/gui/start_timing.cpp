#include "bench/gui/start_timing.h"

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/keyward_dlg.h"
#include "res/dialog_template.h"
#include "bench/gui/bare_tree_window.h"
#include "bench/gui/main_window_session.h"
#include "bench/gui/process_tree.h"
#include "bench/gui/ui_heartbeat.h"
#include "bench/support/bound_check.h"
#include "bench/support/spawned_program.h"
#include "tests/gui_support/event_pump.h"

namespace uibench {
namespace {

using Look = DrawnWindowWatch::Look;

constexpr int kProcessStartPairs = 15;  // the program and the bare frame as processes of their own
constexpr int kInProcessStarts = 15;    // the windows made in this process
constexpr std::chrono::seconds kShowLimit{10};
// The look is learned once the window has done what it does as it starts (the configuration read, the
// news line begun): two reads half a second apart that agree on every row but the news line's, within
// ten seconds.
constexpr DrawnWindowWatch::Learning kLearning{.settle = std::chrono::milliseconds(3000),
                                               .gap = std::chrono::milliseconds(500),
                                               .limit = std::chrono::seconds(10),
                                               .newsLine = std::nullopt};
// From its spawn to its window drawn whole, the goal the clock's figure is shown beside: the program at
// most half again the bare frame's time, the aim 1.3 (the instruction check judges the main thread's work).
constexpr char kStartGoal[] = "1.5, aim 1.3";
// From the map to the window drawn whole, the program no longer than the bare frame: the window comes
// on the screen drawn, not black and then filled in.
constexpr double kAfterMapBound = 1.0;
// The main thread's time off a core before the window's first whole frame (neither on a core nor ready
// for one: its sleeps and its waits for locks, for the X server, for files, which no count of
// instructions sees), the program's beyond the bare frame's in the same pair, the median of the pairs: at
// most 8 ms. A bare toolkit frame waits for what every window of the toolkit waits for (the font
// configuration, the X server); the program adds no wait of its own to that. With the machine quiet the
// figure lies near nought (-1.6 ms; at load 15 it moved between -15 and -7 from run to run), and a wait
// of the program's own moves it by about the wait's length (20 ms asleep: +17 ms at load 16; under
// heavier load the font configuration's read, which the main thread waits for anyway, takes up part of
// it).
constexpr double kWaitsGoalMs = 8;

struct Start {
  double mapped = 0;
  double drawn = 0;
  int framesBefore = 0;
  int blankFrames = 0;
  procbench::SchedulerTimes main;
  std::string failure;
};

// Waits for the program's main window mapped; in short slices, so that a process that ends before its
// window shows is told at once.
std::optional<DrawnWindowWatch::Clock::time_point> AwaitMapped(DrawnWindowWatch& watch, SpawnedProgram& program,
                                                               Clock::time_point end, std::string& failure) {
  while (Clock::now() < end) {
    const auto mapped = watch.AwaitMainWindow(program.pid(), std::min(end, Clock::now() + std::chrono::milliseconds(100)));
    if (mapped) return mapped;
    if (!program.Running()) {
      failure = "it ended before its main window was mapped";
      return std::nullopt;
    }
  }
  failure = "its main window was not mapped within " + std::to_string(kShowLimit.count()) + " s";
  return std::nullopt;
}

// The main window's news line: the ticker's place in the window's layout (its dialog template, 102),
// across its whole width.
std::optional<DrawnWindowWatch::NewsLine> MainWindowNewsLine() {
  constexpr int kMainWindowTemplate = 102;
  const res::DialogTemplate* layout = res::FindDialogTemplate(kMainWindowTemplate);
  if (!layout || layout->cy <= 0) return std::nullopt;
  for (const res::ControlTemplate& control : layout->controls) {
    if (control.id != CKeywardDlg::kTickerId) continue;
    return DrawnWindowWatch::NewsLine{.top = static_cast<double>(control.y) / layout->cy,
                                      .bottom = static_cast<double>(control.y + control.cy) / layout->cy};
  }
  return std::nullopt;
}

std::optional<Look> LearnLook(const char* path, std::optional<DrawnWindowWatch::NewsLine> newsLine,
                              std::string& failure) {
  DrawnWindowWatch watch;
  if (!watch.failure().empty()) {
    failure = watch.failure();
    return std::nullopt;
  }
  SpawnedProgram program(path);
  if (!program.started()) {
    failure = "it did not start";
    return std::nullopt;
  }
  if (!AwaitMapped(watch, program, Clock::now() + kShowLimit, failure)) return std::nullopt;
  DrawnWindowWatch::Learning learning = kLearning;
  learning.newsLine = newsLine;
  return watch.LearnLook(learning, failure);
}

Start TimeStart(const char* path, const Look& look) {
  Start timing;
  DrawnWindowWatch watch;
  if (!watch.failure().empty()) {
    timing.failure = watch.failure();
    return timing;
  }
  const Clock::time_point start = Clock::now();
  SpawnedProgram program(path);
  if (!program.started()) {
    timing.failure = "it did not start";
    return timing;
  }
  const Clock::time_point end = start + kShowLimit;
  const auto mapped = AwaitMapped(watch, program, end, timing.failure);
  if (!mapped) return timing;
  const std::optional<DrawnWindowWatch::Drawn> drawn = watch.AwaitLook(look, end);
  if (!drawn) {
    timing.failure = "its main window did not show its look within " + std::to_string(kShowLimit.count()) +
                     " s; in the last frame read " + watch.lastFrame();
    return timing;
  }
  timing.main = procbench::ThreadSchedulerTimes(program.pid(), program.pid());
  timing.mapped = Millis(*mapped - start).count();
  timing.drawn = Millis(drawn->at - start).count();
  timing.framesBefore = drawn->framesBefore;
  timing.blankFrames = drawn->blankFramesNotBackground;
  return timing;
}

void Add(StartSide& side, const Start& start) {
  side.drawn.push_back(start.drawn);
  side.mapped.push_back(start.mapped);
  side.framesBefore.push_back(start.framesBefore);
  side.blankFrames.push_back(start.blankFrames);
  side.mainOnCore.push_back(1e3 * start.main.onCore);
  side.mainWaitingForCore.push_back(1e3 * start.main.waitingForCore);
}

// Notes the first paint of the window or of any window in it.
void BindFirstPaint(wxWindow* window, bool& painted) {
  window->Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
    painted = true;
    event.Skip();
  });
  for (wxWindow* child : window->GetChildren()) BindFirstPaint(child, painted);
}

// Milliseconds from now until the window made is first painted (so mapped and drawn).
template <typename Make>
double TimeToFirstPaint(Make&& make) {
  bool painted = false;
  const Clock::time_point start = Clock::now();
  BindFirstPaint(make(), painted);
  RunLoopUntil([&] { return painted; });
  return Millis(Clock::now() - start).count();
}

// The main thread's time up to the first whole frame that it spent neither on a core nor waiting for
// one (its locks, its waits for the X server, its files), ms.
std::vector<double> Blocked(const StartSide& side) {
  std::vector<double> blocked;
  for (std::size_t i = 0; i < side.drawn.size(); ++i) {
    blocked.push_back(side.drawn[i] - side.mainOnCore[i] - side.mainWaitingForCore[i]);
  }
  return blocked;
}

std::vector<double> AfterMap(const StartSide& side) {
  std::vector<double> afterMap;
  for (std::size_t i = 0; i < side.drawn.size(); ++i) afterMap.push_back(side.drawn[i] - side.mapped[i]);
  return afterMap;
}

// Each pair's program's time off a core before its first whole frame beyond the bare frame's, ms.
std::vector<double> ExtraWaits(const ProcessStarts& starts) {
  const std::vector<double> program = Blocked(starts.program);
  const std::vector<double> bare = Blocked(starts.bare);
  std::vector<double> extra;
  for (std::size_t pair = 0; pair < std::min(program.size(), bare.size()); ++pair) extra.push_back(program[pair] - bare[pair]);
  return extra;
}

int Sum(const std::vector<int>& counts) {
  int sum = 0;
  for (const int count : counts) sum += count;
  return sum;
}

int FramesBefore(const StartSide& side) { return Sum(side.framesBefore); }

// The colour a top-level window of the toolkit's kind has for its own background, under the theme the
// programs run with (their environment is this process's): a window of the kind made here, hidden, as
// the main window (a dialog, which makes the colour its own) and the bare frame are made.
template <typename TopLevel>
DrawnWindowWatch::Colour BackgroundOf() {
  auto* window = new TopLevel(nullptr, wxID_ANY, "");
  const wxColour colour = window->GetBackgroundColour();
  window->Destroy();
  return {.red = colour.Red(), .green = colour.Green(), .blue = colour.Blue()};
}

void PrintSide(const char* name, const StartSide& side) {
  bench::Figure("  %s: mapped %.1f ms, drawn whole %.1f ms (%.1f ms after the map); its main thread to then %.1f ms on "
                "a core, %.1f ms waiting for one, %.1f ms neither; %d frames in all showed part of the window first, "
                "%d showed it blank in a colour not its background (in %d of its %zu starts)",
                name, bench::Median(side.mapped), bench::Median(side.drawn), bench::Median(AfterMap(side)),
                bench::Median(side.mainOnCore), bench::Median(side.mainWaitingForCore), bench::Median(Blocked(side)),
                FramesBefore(side), Sum(side.blankFrames),
                static_cast<int>(std::ranges::count_if(side.blankFrames, [](int blank) { return blank > 0; })),
                side.blankFrames.size());
}

}  // namespace

std::optional<StartLooks> LearnStartLooks(const char* programPath, const char* barePath, std::string& failure) {
  std::optional<Look> bare = LearnLook(barePath, std::nullopt, failure);
  if (!bare) {
    failure = "the bare frame: " + failure;
    return std::nullopt;
  }
  bare->background = BackgroundOf<wxFrame>();
  const std::optional<DrawnWindowWatch::NewsLine> newsLine = MainWindowNewsLine();
  if (!newsLine) {
    failure = "the program: the main window's layout has no news line";
    return std::nullopt;
  }
  std::optional<Look> program = LearnLook(programPath, newsLine, failure);
  if (!program) {
    failure = "the program: " + failure;
    return std::nullopt;
  }
  program->background = BackgroundOf<wxDialog>();
  return StartLooks{.program = std::move(*program), .bare = std::move(*bare)};
}

ProcessStarts TimeProcessStarts(const char* programPath, const char* barePath, const StartLooks& looks) {
  ProcessStarts starts;
  starts.programComparedRows = looks.program.ComparedRows();
  starts.bareComparedRows = looks.bare.ComparedRows();
  // By turns, each pair's order swapped with the next's, so that the machine's load falls on both and
  // neither always starts in the other's wake.
  for (int pair = 0; pair < kProcessStartPairs; ++pair) {
    const bool bareFirst = pair % 2 == 0;
    Start bare;
    Start program;
    if (bareFirst) bare = TimeStart(barePath, looks.bare);
    if (bare.failure.empty()) program = TimeStart(programPath, looks.program);
    if (!bareFirst && program.failure.empty()) bare = TimeStart(barePath, looks.bare);
    if (!bare.failure.empty() || !program.failure.empty()) {
      starts.failure = bare.failure.empty() ? "the program: " + program.failure : "the bare frame: " + bare.failure;
      break;
    }
    Add(starts.bare, bare);
    Add(starts.program, program);
    starts.drawnRatios.push_back(program.drawn / bare.drawn);
    starts.afterMapRatios.push_back((program.drawn - program.mapped) / (bare.drawn - bare.mapped));
  }
  return starts;
}

InProcessStarts TimeInProcessStarts(std::unique_ptr<CKeywardDlg>& dlg) {
  InProcessStarts starts;
  // The first of each loads what later ones find loaded, and is not counted.
  for (int run = 0; run <= kInProcessStarts; ++run) {
    BareTreeWindow bare{};
    const double start = TimeToFirstPaint([&] {
      bare = ShowBareTreeWindow();
      return bare.frame;
    });
    if (run > 0) starts.bare.push_back(start);
    bare.frame->Destroy();
    gui_test::PumpEvents();
  }
  for (int run = 0; run <= kInProcessStarts; ++run) {
    CloseWindowAndReloadModule(dlg);
    const double start = TimeToFirstPaint([&] {
      dlg = std::make_unique<CKeywardDlg>();
      dlg->Create(nullptr, true);
      return dlg->GetWindow();
    });
    if (run > 0) starts.main.push_back(start);
  }
  return starts;
}

bool ReportStarts(const ProcessStarts& starts, const InProcessStarts& inProcess) {
  if (!starts.failure.empty()) {
    std::printf("check: start check: process start to window drawn whole: %s, no figure: FAIL\n",
                starts.failure.c_str());
    return false;
  }
  bench::Figure("process start to main window drawn whole (medians of %d, by turns; the looks compared on %d and %d "
                "rows, the rest a scrolling line's):",
                static_cast<int>(starts.drawnRatios.size()), starts.programComparedRows, starts.bareComparedRows);
  PrintSide("program", starts.program);
  PrintSide("bare frame", starts.bare);
  bench::Figure("in this process, window made to first paint (median of %d): main window %.1f ms, bare frame %.1f ms "
                "= %.2f",
                kInProcessStarts, bench::Median(inProcess.main), bench::Median(inProcess.bare),
                bench::Median(inProcess.main) / bench::Median(inProcess.bare));
  bench::RatioFigure("start, process start to window drawn whole, program / bare frame, by turns", starts.drawnRatios,
                     kStartGoal);
  bool holds = bench::CheckBound("start check: window mapped to drawn whole, program / bare frame, median of the pairs' "
                             "ratios",
                             bench::Median(starts.afterMapRatios), kAfterMapBound);
  const std::vector<double> extraWaits = ExtraWaits(starts);
  bench::Figure("the main thread's time off a core to the window drawn whole, program's beyond the bare frame's in "
                "each pair: lowest %.1f ms, median %.1f ms, highest %.1f ms",
                *std::ranges::min_element(extraWaits), bench::Median(extraWaits), *std::ranges::max_element(extraWaits));
  holds &= bench::CheckBound("waits check: the main thread's time neither on a core nor waiting for one, to the "
                             "window drawn whole, program's beyond the bare frame's in the same pair, median of the "
                             "pairs (ms)",
                             bench::Median(extraWaits), kWaitsGoalMs);
  // The window comes on the screen whole: no frame first that shows part of it (its tree without its
  // expand buttons, a control not yet drawn), in any start, beyond what the bare frame showed.
  holds &= bench::CheckBound("start check: frames that showed part of the main window before it showed whole, in "
                             "all the program's starts, at most the bare frame's",
                             FramesBefore(starts.program), FramesBefore(starts.bare));
  // Nor does it come on the screen blank in a colour it never has: given its background before the map,
  // a window not yet drawn shows that, as a bare frame does; without it the X server shows black.
  holds &= bench::CheckBound("start check: frames that showed the main window in one colour all over that is not "
                             "its background, in all the program's starts",
                             Sum(starts.program.blankFrames), 0);
  return holds;
}

}  // namespace uibench
