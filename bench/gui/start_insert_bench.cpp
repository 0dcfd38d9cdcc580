// Start, token insertion and the pages of the main window, beside a bare wxWidgets frame
// with a tree, on the test world (test-bed token, loopback service) under Xvfb, both driven by the
// toolkit's own event loop as the program is. It prints, as medians, and checks against the targets:
//   - start: from spawning the process to the X server mapping its main window, the program itself
//     (started with the bench's settings and one token in its slot, so its own start work counts:
//     settings, language file, the test-bed module) against the bare frame with a tree as a program of
//     its own (bare_tree_frame), the two started by turns; and, printed for information only, the window
//     made to its first paint in this process, the main window against the bare frame;
//   - insertion: the token put into its slot to the tree rebuilt for it, for 1, 10, 100 and 300
//     certificates (the four tokens by turns, round after round, each round in the bare frame and then
//     in the main window), the cost of a certificate from 100 to 300 checked against the bare frame's
//     in the same round (the median of the rounds' ratios, so that the machine's speed, which drifts
//     over minutes, falls on both sides of each ratio alike); with the longest stretch of the
//     user-interface thread's own work (its time on a core between two beats of a 1 ms timer) from the
//     insertion to the synchronisation's end; its longest silence on the wall, and on the wall less the
//     time it sat ready to run while every core was busy, are printed beside it, and so is the idle
//     window's own, as the machine's share (both also count the waits for the virtual display, which
//     renders in software on the same cores);
//   - run with kFirstShowsFlag, alone: every page the tree shows in the page area, a token with 100
//     certificates in, each round of each page in a process of its own just started (this bench run
//     again with kPageRunFlag): its first show, and for the certificate page its tree filled after the
//     log-in and a later show (the token read again, the tree filled anew), each with the longest
//     stretch of the user-interface thread's own work; the first shows and the fill checked on the
//     largest of the rounds, less those a witness beside them excused (MachineWitness: the same kinds
//     of work as the program, stretched at the same moment by as much as the round went over);
//   - the program itself started as a process of its own, its news ticker scrolling, no web address:
//     the share of a core its window's thread takes while it idles, against a bare frame's scrolling a
//     line as the ticker does (bare_ticker_frame), the two by turns (its whole process tree's printed
//     beside it), and its resident memory.
// The bare frame's insertion reads the same certificates with a bare Cryptoki loop on a worker (each
// parsed once) and fills its tree with their names. CTest runs it under xvfb-run.
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/modalhook.h>

#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/keyward_dlg.h"
#include "bench/gui/bare_tree_window.h"
#include "bench/gui/page_show_process.h"
#include "bench/gui/page_show_timing.h"
#include "bench/gui/machine_witness.h"
#include "bench/gui/process_tree.h"
#include "bench/gui/ui_heartbeat.h"
#include "bench/gui/window_map_watch.h"
#include "bench/support/bound_check.h"
#include "bench/support/spawned_program.h"
#include "platform/openssl_handles.h"
#include "tests/app/app_world.h"
#include "tests/gui_support/event_pump.h"
#include "token/p11_globals.h"
#include "token/p11_session.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/toolkit_events.h"
#include "ui/worker_threads.h"

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

constexpr int kStartRuns = 15;        // the windows made in this process
constexpr int kProcessStartPairs = 11;  // the program and the bare frame as processes of their own
constexpr std::chrono::seconds kMapLimit{10};
constexpr int kInsertRuns = 15;
constexpr int kCounts[] = {1, 10, 100, 300};
// The program's process start against the bare frame's: at most half again; the aim is 1.3.
constexpr double kStartBound = 1.5;
constexpr double kInsert100Bound = 60.0;  // ms, 100 certificates
// Each certificate from 100 to 300 costs the program's insertion at most a fifth more than it costs the
// bare read, the token layer's own goal over a bare Cryptoki loop: a cost that grows faster than the
// count would show here at the largest count first.
constexpr double kPerCertificateBound = 1.2;
constexpr double kUiWorkBound = 5.0;       // ms, the longest stretch of the UI thread's own work
constexpr double kIdleMemoryBound = 90.0;  // MiB, the idle program's process tree without a web address
// The idle window's thread against a bare frame scrolling the same line: the ticker's steps draw as the
// bare frame's do, and what the window adds (its timer, the toolkit's idle passes over its controls)
// stays within a fifth.
constexpr double kIdleBound = 1.2;
constexpr std::chrono::milliseconds kProgramIdle{4000};
constexpr std::chrono::seconds kIdleCpuWindow{10};
constexpr int kIdlePairs = 7;  // the program and the bare frame with a scrolling line, by turns
constexpr std::chrono::milliseconds kIdleWindowWatch{1500};  // the main window's own silences, idle
constexpr int kPageRounds = 9;  // for each page a fresh process in which it is shown
constexpr int kPageCertificates = 100;
// The pages' first shows, run as a benchmark of its own.
constexpr char kFirstShowsFlag[] = "--first-shows";
constexpr char kTickerConfig[] =
    "ID04=Th\u00f4ng b\u00e1o: gia h\u1ea1n ch\u1ee9ng th\u01b0 s\u1ed1 tr\u01b0\u1edbc ng\u00e0y h\u1ebft h\u1ea1n\r\n";

using uibench::Clock;
using uibench::MachineWitness;
using uibench::Millis;
using uibench::RunLoopUntil;
using uibench::Silence;
using uibench::SilenceRuns;
using uibench::UiHeartbeat;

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

struct IdleProcess {
  procbench::TreeMemory memory;
  double windowPercent = 0;  // of one core: the window's own thread (the process's main thread)
  double treePercent = 0;    // of one core: every thread of the process tree
};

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

struct IdleFigures {
  IdleProcess program;  // medians, the memory of the last run
  double floorWindowPercent = 0;
  double ratio = 0;  // the median of each turn's program window thread / bare frame window thread
};

// The program itself (with the bench's settings: the test-bed module, the loopback service with a news
// text for the ticker, no web address for the web panel) and the bare frame with a scrolling line, by
// turns; medians of the shares of a core, and of each turn's ratio.
std::optional<IdleFigures> TimeIdle() {
  std::vector<double> programWindow;
  std::vector<double> programTree;
  std::vector<double> floorWindow;
  std::vector<double> ratios;
  IdleFigures figures;
  for (int pair = 0; pair < kIdlePairs; ++pair) {
    const std::optional<IdleProcess> floor = MeasureIdle(KW_BARE_TICKER_FRAME_PATH);
    const std::optional<IdleProcess> program = MeasureIdle(KW_PROGRAM_PATH);
    if (!floor || !program) return std::nullopt;
    floorWindow.push_back(floor->windowPercent);
    programWindow.push_back(program->windowPercent);
    programTree.push_back(program->treePercent);
    ratios.push_back(program->windowPercent / floor->windowPercent);
    figures.program.memory = program->memory;
  }
  figures.program.windowPercent = bench::Median(programWindow);
  figures.program.treePercent = bench::Median(programTree);
  figures.floorWindowPercent = bench::Median(floorWindow);
  figures.ratio = bench::Median(ratios);
  return figures;
}

// From spawning a program to the X server mapping its main window: the milliseconds, or why there is
// no figure.
struct MapTiming {
  double millis = 0;
  std::string failure;
};

MapTiming ProcessStartToMapped(const char* path) {
  WindowMapWatch watch;
  if (!watch.connected()) return {.failure = "no X display to watch"};
  const Clock::time_point start = Clock::now();
  SpawnedProgram program(path);
  if (!program.started()) return {.failure = "it did not start"};
  const Clock::time_point end = start + kMapLimit;
  // In short slices, so that a process that ends before its window shows is told at once.
  while (Clock::now() < end) {
    const std::optional<Clock::time_point> mapped =
        watch.AwaitMainWindow(program.pid(), std::min(end, Clock::now() + std::chrono::milliseconds(100)));
    if (mapped) return {.millis = Millis(*mapped - start).count(), .failure = ""};
    if (!program.Running()) return {.failure = "it ended before its main window was mapped"};
  }
  return {.failure = "its main window was not mapped within " + std::to_string(kMapLimit.count()) + " s"};
}

struct ProcessStarts {
  std::vector<double> program;
  std::vector<double> bare;
  std::string failure;  // which did not map and why, when one did not
};

// The program and the bare frame, each started as a process of its own, by turns (bare frame, program,
// bare frame, ...) so that the machine's load falls on both; the first pair warms the caches and is not
// counted.
ProcessStarts TimeProcessStarts() {
  ProcessStarts starts;
  for (int pair = 0; pair <= kProcessStartPairs; ++pair) {
    const MapTiming bare = ProcessStartToMapped(KW_BARE_FRAME_PATH);
    if (!bare.failure.empty()) {
      starts.failure = "the bare frame: " + bare.failure;
      break;
    }
    const MapTiming program = ProcessStartToMapped(KW_PROGRAM_PATH);
    if (!program.failure.empty()) {
      starts.failure = "the program: " + program.failure;
      break;
    }
    if (pair == 0) continue;
    starts.bare.push_back(bare.millis);
    starts.program.push_back(program.millis);
  }
  return starts;
}

// A bare frame with a tree, filled on the UI thread from a worker's bare Cryptoki read.
class BareFrame {
 public:
  BareFrame() : m_window(ShowBareTreeWindow()) {}
  ~BareFrame() { m_window.frame->Destroy(); }
  wxWindow* window() const { return m_window.frame; }

  // Reads the token's certificates on a worker and fills the tree with one item each.
  void ReadToken(std::size_t& filled) {
    std::thread([this, &filled] {
      std::vector<std::string> names = BareRead();
      wxTheApp->CallAfter([this, &filled, names = std::move(names)] {
        m_window.tree->DeleteChildren(m_window.tree->GetRootItem());
        for (const std::string& name : names) m_window.tree->AppendItem(m_window.tree->GetRootItem(), name);
        filled = names.size();
      });
    }).detach();
  }

 private:
  // The certificates' common names, each certificate read (value and container name) and parsed once.
  static std::vector<std::string> BareRead() {
    std::vector<std::string> names;
    CK_OBJECT_CLASS certificateClass = CKO_CERTIFICATE;
    CK_BBOOL onToken = CK_TRUE;
    CK_ATTRIBUTE search[] = {{CKA_CLASS, &certificateClass, sizeof certificateClass},
                             {CKA_TOKEN, &onToken, sizeof onToken}};
    std::vector<CK_OBJECT_HANDLE> objects;
    m_pFuncList->C_FindObjectsInit(g_hSession, search, 2);
    CK_OBJECT_HANDLE batch[64];
    for (CK_ULONG count = 0; m_pFuncList->C_FindObjects(g_hSession, batch, 64, &count) == CKR_OK && count > 0;) {
      objects.insert(objects.end(), batch, batch + count);
    }
    m_pFuncList->C_FindObjectsFinal(g_hSession);
    for (const CK_OBJECT_HANDLE object : objects) {
      CK_ATTRIBUTE read[] = {{CKA_VALUE, nullptr, 0}, {CKA_CONTAINER_NAME, nullptr, 0}};
      m_pFuncList->C_GetAttributeValue(g_hSession, object, read, 2);
      std::string value(read[0].ulValueLen, '\0');
      std::string container(read[1].ulValueLen, '\0');
      read[0].pValue = value.data();
      read[1].pValue = container.data();
      m_pFuncList->C_GetAttributeValue(g_hSession, object, read, 2);
      const auto* der = reinterpret_cast<const unsigned char*>(value.data());
      const ossl::X509Ptr certificate(d2i_X509(nullptr, &der, static_cast<long>(value.size())));
      char name[256] = "";
      if (certificate) X509_NAME_get_text_by_NID(X509_get_subject_name(certificate.get()), NID_commonName, name, sizeof name);
      names.emplace_back(name);
    }
    return names;
  }

  BareTreeWindow m_window;
};

// The synchronisation after an insertion may ask the user; nobody is there, so every question is
// answered with Cancel at once, without its window.
class CancelEveryModal : public wxModalDialogHook {
 protected:
  int Enter(wxDialog*) override { return IDCANCEL; }
  void Exit(wxDialog*) override {}
};

struct Figures {
  int count = 0;      // certificates on the token
  double insert = 0;  // ms, median
  SilenceRuns uiBlock;
};

std::size_t IndexOf(int count) {
  return static_cast<std::size_t>(std::find(std::begin(kCounts), std::end(kCounts), count) - std::begin(kCounts));
}

const Figures& FiguresOf(const std::vector<Figures>& side, int count) { return side[IndexOf(count)]; }

// Milliseconds per certificate from the fewer certificates to the more.
double PerCertificate(const std::vector<Figures>& side, int fewer, int more) {
  return (FiguresOf(side, more).insert - FiguresOf(side, fewer).insert) / (more - fewer);
}

// The token with that many certificates, made once and then put in and out of its slot.
std::vector<tokenbed::Token> MakeTokens(AppWorld& world) {
  const ossl::PKey key = testpki::MakeRsaKey(1024);
  std::vector<tokenbed::Token> tokens;
  for (const int count : kCounts) {
    const tokenbed::Token token =
        world.bed.CreateToken({.label = "Bench " + std::to_string(count), .inserted = false});
    for (int i = 0; i < count; ++i) {
      testpki::CertificateOptions options;
      options.serialHex = std::to_string(1000 + i);
      const auto certificate = world.bed.ca().Issue(key.get(), {{"CN", "Holder " + std::to_string(i)}}, options);
      world.bed.AddCertificate(token, certificate.get(), {.containerName = "kw-" + std::to_string(i)});
    }
    tokens.push_back(token);
  }
  return tokens;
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

// One side's insertions (the bare frame's or the main window's), gathered round after round.
class InsertionsByCount {
 public:
  InsertionsByCount() : m_times(std::size(kCounts)) {
    for (const int count : kCounts) m_figures.push_back({.count = count, .insert = 0, .uiBlock = {}});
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

  // Each round's milliseconds per certificate from the fewer certificates to the more; empty when
  // either count was not taken in.
  std::vector<double> PerCertificateByRound(int fewer, int more) const {
    const std::vector<double>& fewerTimes = m_times[IndexOf(fewer)];
    const std::vector<double>& moreTimes = m_times[IndexOf(more)];
    std::vector<double> costs;
    if (FiguresOf(m_figures, fewer).insert < 0 || FiguresOf(m_figures, more).insert < 0) return costs;
    for (std::size_t round = 0; round < std::min(fewerTimes.size(), moreTimes.size()); ++round) {
      costs.push_back((moreTimes[round] - fewerTimes[round]) / (more - fewer));
    }
    return costs;
  }

  // The medians per count, of the times and of the silences; -1 for a count not taken in.
  std::vector<Figures> Medians() const {
    std::vector<Figures> figures = m_figures;
    for (std::size_t i = 0; i < figures.size(); ++i) {
      if (figures[i].insert >= 0) figures[i].insert = bench::Median(m_times[i]);
    }
    return figures;
  }

 private:
  std::vector<std::vector<double>> m_times;
  std::vector<Figures> m_figures;
};

// Waits for the module's next slot event, polling as the UI thread would (at most five seconds).
void AwaitSlotEvent() {
  CK_SLOT_ID slot = 0;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
  while (m_pFuncList->C_WaitForSlotEvent(CKF_DONT_BLOCK, &slot, nullptr) == CKR_NO_EVENT && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::optional<Insertion> TimeBareInsertion(AppWorld& world, BareFrame& frame, const tokenbed::Token& token, int count) {
  std::size_t filled = 0;
  const Clock::time_point start = Clock::now();
  world.bed.Insert(token.serial);
  // The same way to the token as the program's: the slot event, then a session on it.
  AwaitSlotEvent();
  if (P11OpenSession() != 0) P11OpenSession();
  frame.ReadToken(filled);
  const bool read = RunLoopUntil([&] { return filled == static_cast<std::size_t>(count); });
  const Insertion insertion{.ms = Millis(Clock::now() - start).count(), .uiBlock = {}};
  world.bed.Remove(token.serial);
  AwaitSlotEvent();
  if (!read) return std::nullopt;
  return insertion;
}

// A main window up as the holder meets it: its timer has made what it makes ahead (the pages the tree
// shows), and its slot watcher is the only worker.
void OpenWindow(std::unique_ptr<CKeywardDlg>& dlg) {
  dlg = std::make_unique<CKeywardDlg>();
  dlg->Create(nullptr, true);
  RunLoopUntil([&] { return dlg->m_bSlotThreadStarted && ui::RunningWorkerCount() == 1 && PagesMadeAhead(*dlg); });
}

// Ends the window and the module's use, as the process does before it ends.
void CloseWindowAndModule(std::unique_ptr<CKeywardDlg>& dlg) {
  dlg.reset();
  P11Finalize();
  P11UnloadModule();
  ui::WaitForWorkers(std::chrono::seconds(10));
  gui_test::PumpEvents();
}

// Ends the window (if any) and its module use, and loads the module afresh for the next window.
void CloseWindowAndReloadModule(std::unique_ptr<CKeywardDlg>& dlg) {
  CloseWindowAndModule(dlg);
  g_activeSlotName.clear();
  P11LoadModule();
}

struct InsertionRounds {
  std::vector<Figures> bare;
  std::vector<Figures> main;
  // Each round's cost of a certificate from 100 to 300 in the main window over the bare frame's.
  std::vector<double> perCertificateRatios;
  Silence idleWindow;  // the main window's longest silence while it idles, the machine's share
};

// The bare frame's insertions and the main window's by turns, kInsertRuns rounds: each round puts every
// token in once into the bare frame, then once into a main window opened for the round (the bare read
// needs the slots to itself: a main window's watcher would take their events), so that a burst of the
// machine's load falls on the floor and the program, and on all the counts, alike.
InsertionRounds TimeInsertionRounds(AppWorld& world, const std::vector<tokenbed::Token>& tokens,
                                    std::unique_ptr<CKeywardDlg>& dlg) {
  InsertionsByCount bare;
  InsertionsByCount main;
  InsertionRounds rounds;
  UiHeartbeat heartbeat;
  CancelEveryModal cancel;
  cancel.Register();
  for (int round = 0; round < kInsertRuns; ++round) {
    CloseWindowAndReloadModule(dlg);
    {
      BareFrame frame;
      gui_test::PumpEvents();
      bare.Round([&](std::size_t i) { return TimeBareInsertion(world, frame, tokens[i], kCounts[i]); });
    }
    OpenWindow(dlg);
    if (round == 0) {
      // What the machine's load alone does to the UI thread: its longest silence while the window idles.
      heartbeat.Begin();
      RunLoopUntil([] { return false; }, kIdleWindowWatch);
      rounds.idleWindow = heartbeat.End();
    }
    main.Round([&](std::size_t i) { return TimeMainWindowInsertion(world, *dlg, tokens[i], kCounts[i], heartbeat); });
  }
  CloseWindowAndModule(dlg);
  rounds.bare = bare.Medians();
  rounds.main = main.Medians();
  const std::vector<double> bareCosts = bare.PerCertificateByRound(100, 300);
  const std::vector<double> mainCosts = main.PerCertificateByRound(100, 300);
  for (std::size_t round = 0; round < std::min(bareCosts.size(), mainCosts.size()); ++round) {
    rounds.perCertificateRatios.push_back(mainCosts[round] / bareCosts[round]);
  }
  return rounds;
}

// The child's side of TimePagesInProcesses: one round of a page in this process, just started, on a
// world and a main window of its own and a copy of the parent's token; its figures go to the report file.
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

std::string JoinedMillis(const std::vector<double>& values) {
  std::string text;
  for (const double value : values) {
    char figure[32];
    std::snprintf(figure, sizeof figure, "%s%.1f", text.empty() ? "" : ", ", value);
    text += figure;
  }
  return text;
}

// A round's stretch over the bound is excused only when the witness, doing the same kinds of work as
// the program, was stretched at the same moment by at least as much as the round went over: the machine
// then took that time from both.
struct Verdict {
  bool excused = false;
  std::string reason;
};

Verdict Judge(const Silence& round, const MachineWitness& witness, const MachineWitness::Figures& machine) {
  const double over = round.ownWork - kUiWorkBound;
  const std::optional<MachineWitness::Run> beside = witness.LongestRunDuring(round.ownWorkFrom, round.ownWorkTo);
  char text[256];
  if (!beside) {
    std::snprintf(text, sizeof text, "%.1f ms over; no run of the witness at the same moment", over);
    return {.excused = false, .reason = text};
  }
  const double stretched = beside->work - machine.work;
  std::snprintf(text, sizeof text,
                "%.1f ms over; the witness's run at the same moment took %.1f ms against its median %.1f ms "
                "(stretched by %.1f ms)",
                over, beside->work, machine.work, stretched);
  return {.excused = stretched >= over, .reason = text};
}

// The largest of the rounds' stretches less the excused ones; each round over the bound is printed with
// whether it was excused, and why.
double LargestNotExcused(const char* what, const SilenceRuns& runs, const MachineWitness& witness,
                         const MachineWitness::Figures& machine) {
  double largest = 0;
  int round = 0;
  for (const Silence& silence : runs.runs()) {
    ++round;
    if (silence.ownWork <= kUiWorkBound) {
      largest = std::max(largest, silence.ownWork);
      continue;
    }
    const Verdict verdict = Judge(silence, witness, machine);
    bench::Figure("  %s, round %d: %.1f ms (about %.1f ms of it in the kernel, by the scheduler's ticks; %ld page faults, "
                  "%ld of them major), %s: %s",
                  what, round, silence.ownWork, silence.ownWorkInKernel, silence.ownWorkMinorFaults + silence.ownWorkMajorFaults,
                  silence.ownWorkMajorFaults, verdict.excused ? "excused" : "not excused", verdict.reason.c_str());
    if (!verdict.excused) largest = std::max(largest, silence.ownWork);
  }
  return largest;
}

// The figures of the pages' rounds, and their checks: each page's first show (and the certificate page's
// fill after the log-in) on the largest of its rounds that the witness did not excuse, the certificate
// page's later show on the median.
bool PrintAndCheckPages(const PageShowRuns& shows, const MachineWitness& witness,
                        const MachineWitness::Figures& machine) {
  if (!shows.failure.empty()) {
    std::printf("check: UI-thread check: the pages in fresh processes: %s: FAIL\n", shows.failure.c_str());
    return false;
  }
  bench::Figure("the pages the tree shows, each round of each page in a fresh process (%d rounds, by turns), a token "
                "with %d certificates: longest UI-thread silence, medians (on the wall / less its waits for a core / "
                "its own work), and each round's own work",
                kPageRounds, kPageCertificates);
  bench::Figure("the witness meanwhile: %d runs of the same work (an X round trip, a walk over 16 MiB, a file read), "
                "median %.1f ms, largest %.1f ms, %d over %.0f ms",
                machine.runs, machine.work, machine.largest, machine.overBound, kUiWorkBound);
  bool holds = true;
  for (const PageRuns& page : shows.pages) {
    std::vector<std::pair<std::string, const SilenceRuns*>> steps = {{"first show", &page.firstShow}};
    if (IsCertificatePage(*page.page)) steps.push_back({"tree filled after the log-in", &page.fillAfterLogIn});
    for (const auto& [step, runs] : steps) {
      const std::string what = std::string(page.page->name) + " page, " + step;
      const Silence medians = runs->Medians();
      bench::Figure("%s: %.1f / %.1f / %.1f ms; own work by round: %s ms", what.c_str(), medians.wall,
                    medians.lessCoreWaits, medians.ownWork, JoinedMillis(runs->OwnWork()).c_str());
      const double largest = LargestNotExcused(what.c_str(), *runs, witness, machine);
      holds &= bench::CheckBound("UI-thread check: longest stretch of its own work in the " + what +
                                     ", largest of the fresh processes' rounds not excused, ms",
                                 largest, kUiWorkBound);
    }
    if (IsCertificatePage(*page.page)) {
      const Silence later = page.laterShow.Medians();
      bench::Figure("certificates page, later show: %.1f / %.1f / %.1f ms; own work by round: %s ms", later.wall,
                    later.lessCoreWaits, later.ownWork, JoinedMillis(page.laterShow.OwnWork()).c_str());
      holds &= bench::CheckBound("UI-thread check: longest stretch of its own work in the certificate page's later "
                                 "show, median of the fresh processes, ms",
                                 later.ownWork, kUiWorkBound);
    }
  }
  return holds;
}

// The pages' first shows alone: a token with the certificates, and the rounds in fresh processes beside
// the witness.
int RunFirstShows() {
  AppWorld world;
  world.ServeConfig(kTickerConfig);
  const ossl::PKey key = testpki::MakeRsaKey(1024);
  const tokenbed::Token token = world.bed.CreateToken({.label = "Pages", .inserted = false});
  for (int i = 0; i < kPageCertificates; ++i) {
    testpki::CertificateOptions options;
    options.serialHex = std::to_string(1000 + i);
    const auto certificate = world.bed.ca().Issue(key.get(), {{"CN", "Holder " + std::to_string(i)}}, options);
    world.bed.AddCertificate(token, certificate.get(), {.containerName = "kw-" + std::to_string(i)});
  }
  MachineWitness witness;
  const PageShowRuns shows = TimePagesInProcesses(kPageRounds, world.bed.folder(), token.serial);
  const MachineWitness::Figures machine = witness.Stop(kUiWorkBound);
  const bool holds = PrintAndCheckPages(shows, witness, machine);
  bench::Figure("cores %u, load average %s", std::thread::hardware_concurrency(), bench::LoadAverage().c_str());
  return holds ? 0 : 1;
}

int Run() {
  AppWorld world;
  // The news ticker scrolls in the idle program, as it does once the configuration has its text.
  world.ServeConfig(kTickerConfig);
  // The processes start as the holder meets the program: one token in its slot, with a key pair and its
  // certificate. The module reads every token it keeps as it starts, so this comes before the tokens of
  // the insertions below (hundreds of objects no holder keeps) are made.
  std::fprintf(stderr, "process starts\n");
  const tokenbed::Token holderToken = world.bed.CreateToken({.label = "Holder"});
  world.bed.AddKeyPair(holderToken, {.containerName = "kw-holder"});
  const ProcessStarts processStarts = TimeProcessStarts();
  world.bed.Remove(holderToken.serial);

  const std::vector<tokenbed::Token> tokens = MakeTokens(world);
  if (P11LoadModule() != 1) {
    std::printf("the module does not load\n");
    return 1;
  }
  std::vector<double> bareStarts;
  std::vector<double> mainStarts;
  for (int run = 0; run <= kStartRuns; ++run) {
    std::unique_ptr<BareFrame> bare;
    const double start = TimeToFirstPaint([&] {
      bare = std::make_unique<BareFrame>();
      return bare->window();
    });
    if (run > 0) bareStarts.push_back(start);
    bare.reset();
    gui_test::PumpEvents();
  }

  // Each start on a freshly loaded module, so that no watcher of a window before waits on the slots.
  std::fprintf(stderr, "main window starts\n");
  std::unique_ptr<CKeywardDlg> dlg;
  for (int run = 0; run <= kStartRuns; ++run) {
    CloseWindowAndReloadModule(dlg);
    const double start = TimeToFirstPaint([&] {
      dlg = std::make_unique<CKeywardDlg>();
      dlg->Create(nullptr, true);
      return dlg->GetWindow();
    });
    if (run > 0) mainStarts.push_back(start);  // the first start loads what later ones find loaded
  }

  // The insertions on windows of their own, each window's watcher the only one, up as the holder meets
  // it, by turns with the bare frame's.
  std::fprintf(stderr, "insertions\n");
  const InsertionRounds insertions = TimeInsertionRounds(world, tokens, dlg);

  std::fprintf(stderr, "the program idle\n");
  const std::optional<IdleFigures> idle = TimeIdle();

  const double bareStart = bench::Median(bareStarts);
  const double mainStart = bench::Median(mainStarts);
  bench::Figure("cores %u, load average %s", std::thread::hardware_concurrency(), bench::LoadAverage().c_str());
  bool holds = true;
  if (processStarts.failure.empty()) {
    const double programStart = bench::Median(processStarts.program);
    const double bareProcessStart = bench::Median(processStarts.bare);
    bench::Figure("process start to main window mapped (median of %d, by turns): program %.1f ms, bare frame %.1f ms",
                  kProcessStartPairs, programStart, bareProcessStart);
    holds &= bench::CheckBound("start check: process start to window mapped, program / bare frame",
                               programStart / bareProcessStart, kStartBound);
  } else {
    std::printf("check: start check: process start to window mapped: %s, no figure: FAIL\n",
                processStarts.failure.c_str());
    holds = false;
  }
  bench::Figure("in this process, window made to first paint (median of %d): main window %.1f ms, bare frame %.1f ms "
                "= %.2f",
                kStartRuns, mainStart, bareStart, mainStart / bareStart);

  const std::vector<Figures>& mainInsert = insertions.main;
  const std::vector<Figures>& bareInsert = insertions.bare;
  bench::Figure("insertion to tree rebuilt (medians of %d, by turns with the bare frame): certificates, main window, "
                "bare frame, ratio, longest UI-thread silence from the insertion to the synchronisation's end (on the "
                "wall / less its waits for a core / its own work)",
                kInsertRuns);
  double insertionWork = 0;
  bool allTakenIn = true;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (mainInsert[i].insert < 0 || bareInsert[i].insert < 0) {
      bench::Figure("%3d: not taken in within 10 s: main window %.1f ms, bare frame %.1f ms", kCounts[i],
                    mainInsert[i].insert, bareInsert[i].insert);
      allTakenIn = false;
      continue;
    }
    const Silence silence = mainInsert[i].uiBlock.Medians();
    insertionWork = std::max(insertionWork, silence.ownWork);
    bench::Figure("%3d: %6.1f ms, %6.1f ms, %.2f, %.1f / %.1f / %.1f ms (its own work at most %.1f ms in any run)",
                  kCounts[i], mainInsert[i].insert, bareInsert[i].insert, mainInsert[i].insert / bareInsert[i].insert,
                  silence.wall, silence.lessCoreWaits, silence.ownWork, mainInsert[i].uiBlock.LongestOwnWork());
  }
  bench::Figure("longest UI-thread silence of the idle window over %.1f s (the machine's share): %.1f / %.1f / %.1f ms",
                std::chrono::duration<double>(kIdleWindowWatch).count(), insertions.idleWindow.wall,
                insertions.idleWindow.lessCoreWaits, insertions.idleWindow.ownWork);
  holds &= allTakenIn;
  if (allTakenIn) {
    const double mainFew = PerCertificate(mainInsert, 10, 100);
    const double mainMany = PerCertificate(mainInsert, 100, 300);
    const double bareFew = PerCertificate(bareInsert, 10, 100);
    const double bareMany = PerCertificate(bareInsert, 100, 300);
    bench::Figure("ms per certificate from 10 to 100 and from 100 to 300: main window %.3f and %.3f (growth %.3f), bare "
                  "frame %.3f and %.3f (growth %.3f)",
                  mainFew, mainMany, mainMany / mainFew, bareFew, bareMany, bareMany / bareFew);
    holds &= bench::CheckBound("insertion check: ms to the tree rebuilt, 100 certificates",
                               FiguresOf(mainInsert, 100).insert, kInsert100Bound);
    holds &= bench::CheckBound("insertion check: ms per certificate from 100 to 300, main window / bare frame, "
                               "median of the rounds' ratios",
                               bench::Median(insertions.perCertificateRatios), kPerCertificateBound);
  }
  holds &= bench::CheckBound("UI-thread check: longest stretch of its own work in an insertion and its "
                             "synchronisation, median of the runs, ms",
                             insertionWork, kUiWorkBound);

  if (idle) {
    const IdleProcess& program = idle->program;
    bench::Figure("the program alone, ticker scrolling, no web address: %.1f MiB resident in its process tree (%d child "
                  "processes)",
                  program.memory.residentMiB, program.memory.descendants);
    bench::Figure("idling %lld s (medians of %d, by turns), share of a core: the program's window thread %.2f %%, its "
                  "process tree %.2f %% (the test-bed module's slot wait polls its files every 2 ms); a bare frame "
                  "scrolling a line as the ticker does, its window thread %.2f %%; the program's over the bare frame's, "
                  "median of the turns' ratios, %.2f",
                  static_cast<long long>(kIdleCpuWindow.count()), kIdlePairs, program.windowPercent,
                  program.treePercent, idle->floorWindowPercent, idle->ratio);
    holds &= bench::CheckBound("memory check: resident MiB of the idle program's process tree",
                               program.memory.residentMiB, kIdleMemoryBound);
    holds &= bench::CheckBound("idle check: share of a core the idle window's thread takes, program / bare frame "
                               "scrolling a line, median of the turns",
                               idle->ratio, kIdleBound);
  } else {
    bench::Figure("the program did not stay up: no memory or idle figure");
    holds = false;
  }
  return holds ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A child of TimePagesInProcesses, the pages' first shows (kFirstShowsFlag), or the rest of the bench.
  // The toolkit is given the program's name only, as it would take a child's arguments for its own.
  const std::optional<PageRunRequest> pageRun = PageRunRequestOf(argc, argv);
  const bool firstShows = argc == 2 && std::string_view(argv[1]) == kFirstShowsFlag;
  int toolkitArgc = 1;
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("GDK_BACKEND", "x11", 1);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "wx could not start: run under xvfb-run\n");
    return 1;
  }
  wxInitAllImageHandlers();
  ui::SendIdleAndUpdateEventsOnlyWhereAsked();  // as the program does
  int status = 0;
  {
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    status = pageRun ? RunPageRound(*pageRun) : firstShows ? RunFirstShows() : Run();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return status;
}
