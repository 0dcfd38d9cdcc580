#include "bench/gui/insertion_instructions.h"

#include <sys/wait.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "app/keyward_dlg.h"
#include "bench/gui/bare_frame_read.h"
#include "bench/gui/main_window_session.h"
#include "bench/gui/ui_heartbeat.h"
#include "bench/support/bound_check.h"
#include "bench/support/collect_new_threads.h"
#include "bench/support/instruction_count.h"
#include "bench/support/spawned_program.h"
#include "tests/app/app_world.h"
#include "tests/gui_support/event_pump.h"
#include "token/p11_session.h"
#include "ui/worker_threads.h"

namespace uibench {
namespace {

// The same bounds as the clock's: 100 certificates a quarter over the bare frame's, a certificate from
// 100 to 300 a fifth over (insertion_timing.cpp says why).
constexpr double kHundredBound = 1.25;
constexpr double kPerCertificateBound = 1.2;
// Under callgrind the window's start, an insertion and its synchronisation take many seconds.
constexpr std::chrono::minutes kStepLimit{5};
constexpr std::chrono::minutes kRunLimit{30};

// The main window's steps of an insertion, by the names callgrind gives the calls its code posts: each
// a lambda's call through std::function, never inlined. Collection is toggled on for the steps on the
// UI thread and the slot watcher's; the workers they start (the slot's read, the token's read) are
// counted from their threads' start (CollectNewThreads), their bodies only looked for in the count.
constexpr const char* kMainWindowToggledSteps[] = {
    "std::_Function_handler<void (unsigned long), CKeywardDlg::StartSlotWatcher()::{lambda()#1}::operator()() "
    "const::{lambda(unsigned long)#1}>::_M_invoke(std::_Any_data const&, unsigned long&&)",
    "std::_Function_handler<void (CKeywardDlg&), CKeywardDlg::StartSlotWatcher()::{lambda()#1}::operator()() "
    "const::{lambda(unsigned long)#1}::operator()(unsigned long) const::{lambda(CKeywardDlg&)#1}>::_M_invoke(std::_"
    "Any_data const&, CKeywardDlg&)",
    "std::_Function_handler<void (CKeywardDlg&), CKeywardDlg::StartNextSlotEvent()::{lambda()#1}::operator()() "
    "const::{lambda(CKeywardDlg&)#1}>::_M_invoke(std::_Any_data const&, CKeywardDlg&)",
    "std::_Function_handler<void (CKeywardDlg&), CKeywardDlg::StartTokenInserted()::{lambda()#1}::operator()() "
    "const::{lambda(CKeywardDlg&)#1}>::_M_invoke(std::_Any_data const&, CKeywardDlg&)",
};
constexpr const char* kMainWindowWorkerSteps[] = {
    "std::_Function_handler<void (), CKeywardDlg::StartNextSlotEvent()::{lambda()#1}>::_M_invoke(std::_Any_data "
    "const&)",
    "std::_Function_handler<void (), CKeywardDlg::StartTokenInserted()::{lambda()#1}>::_M_invoke(std::_Any_data "
    "const&)",
};
// The synchronisation that the rebuilt tree starts runs beside the insertion: its worker's body is left
// out, collection toggled off in it.
constexpr char kSynchronisation[] =
    "std::_Function_handler<void (), CKeywardDlg::StartTokenSync(std::vector<TokenCertificate, "
    "std::allocator<TokenCertificate> >)::{lambda()#1}>::_M_invoke(std::_Any_data const&)";
// The bare frame's (bare_frame_read.h): the session opened and the worker started, and the tree filled,
// on the UI thread; the read on the worker, counted from its thread's start.
constexpr const char* kBareFrameToggledSteps[] = {
    "uibench::BareFrame::OpenSessionAndRead()",
    "uibench::BareFrame::FillTree(uibench::BareFrame::Fill&, std::vector<std::__cxx11::basic_string<char, "
    "std::char_traits<char>, std::allocator<char> >, std::allocator<std::__cxx11::basic_string<char, "
    "std::char_traits<char>, std::allocator<char> > > > const&)",
};
constexpr const char* kBareFrameWorkerSteps[] = {
    "uibench::BareFrame::ReadCertificateNames(std::shared_ptr<uibench::BareFrame::Fill> const&)",
};

std::string DumpName(const char* side, int certificates, int round) {
  return std::string(side) + " " + std::to_string(certificates) + " round " + std::to_string(round);
}

// One insertion into the main window, counted as the dump of that name; false when the token was not
// taken in or its synchronisation did not end.
bool CountMainWindowInsertion(AppWorld& world, CKeywardDlg& dlg, const std::string& serial, std::size_t certificates,
                              const std::string& dump) {
  CALLGRIND_ZERO_STATS;
  bool synchronised = false;
  {
    const bench::CollectNewThreads newThreads;
    world.bed.Insert(serial);
    const bool rebuilt =
        RunLoopUntil([&] { return dlg.m_bTokenPresent && dlg.m_certContexts.size() == certificates; }, kStepLimit);
    // The synchronisation that follows counts for nothing, but must be over before the next insertion.
    synchronised =
        rebuilt && RunLoopUntil([&] { return dlg.m_nTokenState == 3 && ui::RunningWorkerCount() == 1; }, kStepLimit);
  }
  CALLGRIND_DUMP_STATS_AT(dump.c_str());
  world.bed.Remove(serial);
  RunLoopUntil([&] { return !dlg.m_bTokenPresent && ui::RunningWorkerCount() == 1; }, kStepLimit);
  dlg.m_certContexts.clear();
  return synchronised;
}

bool CountBareInsertion(AppWorld& world, BareFrame& frame, const std::string& serial, std::size_t certificates,
                        const std::string& dump) {
  CALLGRIND_ZERO_STATS;
  bool filled = false;
  {
    const bench::CollectNewThreads newThreads;
    world.bed.Insert(serial);
    AwaitSlotEvent();
    frame.OpenSessionAndRead();
    filled = RunLoopUntil([&] { return frame.filled() == certificates; }, kStepLimit);
  }
  CALLGRIND_DUMP_STATS_AT(dump.c_str());
  world.bed.Remove(serial);
  AwaitSlotEvent();
  return filled;
}

// A side's steps: those collection is toggled on for, and the bodies of the workers they start.
struct Steps {
  std::span<const char* const> toggled;
  std::span<const char* const> workers;
};
constexpr Steps kMainWindowSteps{kMainWindowToggledSteps, kMainWindowWorkerSteps};
constexpr Steps kBareFrameSteps{kBareFrameToggledSteps, kBareFrameWorkerSteps};

std::vector<std::string> ToggleOptions() {
  std::vector<std::string> options{"--separate-threads=no", "--collect-atstart=no",
                                   std::string("--toggle-collect=") + kSynchronisation};
  for (const Steps& side : {kMainWindowSteps, kBareFrameSteps}) {
    for (const char* step : side.toggled) options.push_back(std::string("--toggle-collect=") + step);
  }
  return options;
}

// The dump's count and the threads it counted from their start, when every step of its side was counted
// in it (a step renamed in the code would otherwise count as nothing) and each of those threads was made
// in a counted step.
struct InsertionCount {
  double instructions = 0;
  double threads = 0;
};
std::optional<InsertionCount> CountOf(const bench::CallgrindRun& callgrind, const std::string& name,
                                      const Steps& steps, std::string& failure) {
  const std::optional<bench::CallgrindRun::Dump> dump = callgrind.DumpAt(name);
  if (!dump) {
    failure = "no count of " + name;
    return std::nullopt;
  }
  const std::set<std::string> counted = bench::CountedFunctions(dump->file);
  for (const std::span<const char* const> named : {steps.toggled, steps.workers}) {
    for (const char* step : named) {
      if (!counted.contains(step)) {
        failure = name + " counted nothing of " + step;
        return std::nullopt;
      }
    }
  }
  const bench::NewThreads threads = bench::NewThreadsIn(dump->file);
  if (!threads.madeInCountedSteps) {
    failure = name + " counted threads from their start other than those its counted steps made";
    return std::nullopt;
  }
  return InsertionCount{.instructions = static_cast<double>(dump->instructions),
                        .threads = static_cast<double>(threads.counted)};
}

}  // namespace

std::optional<InsertionCountRequest> InsertionCountRequestOf(int argc, char** argv) {
  if (argc != 6 || std::string_view(argv[1]) != kCountInsertionsFlag) return std::nullopt;
  return InsertionCountRequest{.bedFolder = argv[2], .serial100 = argv[3], .serial300 = argv[4], .rounds = std::stoi(argv[5])};
}

int RunCountedInsertions(const InsertionCountRequest& request) {
  AppWorld world;
  world.ServeConfig(kTickerConfig);
  world.bed.CopyTokensOf(request.bedFolder);
  if (P11LoadModule() != 1) {
    std::fprintf(stderr, "the module does not load\n");
    return 1;
  }
  CancelEveryModal cancel;
  cancel.Register();
  std::unique_ptr<CKeywardDlg> dlg;
  const std::pair<const std::string*, int> tokens[] = {{&request.serial100, 100}, {&request.serial300, 300}};
  for (int round = 0; round < request.rounds; ++round) {
    CloseWindowAndReloadModule(dlg);
    {
      BareFrame frame;
      gui_test::PumpEvents();
      for (const auto& [serial, certificates] : tokens) {
        if (!CountBareInsertion(world, frame, *serial, certificates, DumpName("bare", certificates, round))) return 1;
      }
    }
    CloseWindowAndReloadModule(dlg);
    OpenWindow(dlg, kStepLimit);
    for (const auto& [serial, certificates] : tokens) {
      if (!CountMainWindowInsertion(world, *dlg, *serial, certificates, DumpName("main", certificates, round))) return 1;
    }
  }
  CloseWindowAndModule(dlg);
  return 0;
}

InsertionCounts CountInsertions(const InsertionCountRequest& request) {
  InsertionCounts counts;
  const bench::CallgrindRun callgrind(ToggleOptions());
  {
    SpawnedProgram child(callgrind.Command({std::filesystem::read_symlink("/proc/self/exe").string(),
                                            kCountInsertionsFlag, request.bedFolder.string(), request.serial100,
                                            request.serial300, std::to_string(request.rounds)}));
    const int status = bench::AwaitEnd(child.pid(), kRunLimit);
    if (!child.started() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      counts.failure = "the counted insertions did not end well";
      return counts;
    }
  }
  for (int round = 0; round < request.rounds; ++round) {
    const auto main100 = CountOf(callgrind, DumpName("main", 100, round), kMainWindowSteps, counts.failure);
    const auto main300 = CountOf(callgrind, DumpName("main", 300, round), kMainWindowSteps, counts.failure);
    const auto bare100 = CountOf(callgrind, DumpName("bare", 100, round), kBareFrameSteps, counts.failure);
    const auto bare300 = CountOf(callgrind, DumpName("bare", 300, round), kBareFrameSteps, counts.failure);
    if (!main100 || !main300 || !bare100 || !bare300) return counts;
    counts.main100.push_back(main100->instructions);
    counts.main300.push_back(main300->instructions);
    counts.bare100.push_back(bare100->instructions);
    counts.bare300.push_back(bare300->instructions);
    counts.mainThreads.insert(counts.mainThreads.end(), {main100->threads, main300->threads});
    counts.bareThreads.insert(counts.bareThreads.end(), {bare100->threads, bare300->threads});
  }
  return counts;
}

bool ReportInsertionCounts(const InsertionCounts& counts) {
  if (!counts.failure.empty()) {
    std::printf("check: insertion instruction check: %s: FAIL\n", counts.failure.c_str());
    return false;
  }
  bench::InstructionFigure("insertion of 100 certificates, slot event to tree rebuilt: main window", counts.main100);
  bench::InstructionFigure("insertion of 100 certificates, the same: bare frame", counts.bare100);
  bench::InstructionFigure("insertion of 300 certificates: main window", counts.main300);
  bench::InstructionFigure("insertion of 300 certificates: bare frame", counts.bare300);
  bench::Figure("threads that the insertions' steps started, counted from their start, each insertion's: main window "
                "%s, bare frame %s",
                bench::Joined(counts.mainThreads, 0).c_str(), bench::Joined(counts.bareThreads, 0).c_str());
  std::vector<double> mainPerCertificate;
  std::vector<double> barePerCertificate;
  for (std::size_t round = 0; round < counts.main100.size(); ++round) {
    mainPerCertificate.push_back((counts.main300[round] - counts.main100[round]) / 200);
    barePerCertificate.push_back((counts.bare300[round] - counts.bare100[round]) / 200);
  }
  bench::InstructionFigure("a certificate from 100 to 300: main window", mainPerCertificate, bench::CountUnit::kThousands);
  bench::InstructionFigure("a certificate from 100 to 300: bare frame", barePerCertificate, bench::CountUnit::kThousands);
  bool holds = bench::CheckInstructions("insertion instruction check: 100 certificates, slot event to tree rebuilt, "
                                        "main window / bare frame",
                                        counts.main100, counts.bare100, kHundredBound);
  holds &= bench::CheckInstructions("insertion instruction check: a certificate from 100 to 300, main window / bare "
                                    "frame",
                                    mainPerCertificate, barePerCertificate, kPerCertificateBound);
  return holds;
}

}  // namespace uibench
