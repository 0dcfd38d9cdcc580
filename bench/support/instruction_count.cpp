/*
 * Runs programs under callgrind into a private folder and reads back the files it writes.
 * CallgrindRun makes the folder, builds the valgrind command that writes there, and finds dumps by
 * trigger, thread and pid by rereading every file on each query. The free functions scan a dump's
 * function lines for counted functions and calls, ask a running process to dump from outside
 * through callgrind_control, wait for a child within a time limit, and print and check counts
 * against a floor's.
 */
#include "bench/support/instruction_count.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>

#include "bench/support/bound_check.h"

namespace bench {
namespace {

// The base of each output file's name; Command appends ".%p", so every process gets a file name of
// its own.
constexpr char kOutputName[] = "callgrind.out";

// The kinds of line ReadFunctionLines hands its visitor: an "fn=" line, a "cfn=" line, and a
// "calls=" line with its count and inclusive cost.
enum class FunctionLine { kCounted, kCalled, kCalls };

// What a file of callgrind's says of itself, from its head and its totals.
CallgrindRun::Dump ReadDump(const std::filesystem::path& file) {
  // Fields whose line the file lacks keep these defaults, so a file with no "summary:" line reads
  // as zero instructions.
  CallgrindRun::Dump dump{.file = file, .trigger = {}, .pid = 0, .thread = 0, .instructions = 0};
  std::ifstream lines(file);
  constexpr std::string_view kTrigger = "desc: Trigger: ";
  constexpr std::string_view kClientRequest = "Client Request: ";
  for (std::string line; std::getline(lines, line);) {
    // rfind from position 0 only matches at the first character, so it works as a prefix test.
    if (line.rfind(kTrigger, 0) == 0) {
      dump.trigger = line.substr(kTrigger.size());
      // A client request's trigger loses its "Client Request: " prefix, so a CountedSpan named
      // "token read" is found by that bare name.
      if (dump.trigger.rfind(kClientRequest, 0) == 0) dump.trigger.erase(0, kClientRequest.size());
    } else if (line.rfind("pid: ", 0) == 0) {
      dump.pid = static_cast<pid_t>(std::stol(line.substr(5)));
    } else if (line.rfind("thread: ", 0) == 0) {
      dump.thread = std::stoi(line.substr(8));
    } else if (line.rfind("summary: ", 0) == 0) {
      // A "summary:" value that does not begin with a number makes std::stoull throw out of
      // ReadDump.
      dump.instructions = std::stoull(line.substr(9));
    }
  }
  return dump;
}

}  // namespace

CallgrindRun::CallgrindRun(std::vector<std::string> options)
    : m_options(std::move(options)), m_kept(std::getenv("KW_BENCH_KEEP_CALLGRIND") != nullptr) {
  const std::filesystem::path parent =
      m_kept ? std::filesystem::path(std::getenv("KW_BENCH_KEEP_CALLGRIND")) : std::filesystem::temp_directory_path();
  // mkdtemp overwrites the trailing XXXXXX in place and creates the folder, so each run gets a
  // folder of its own.
  std::string pattern = (parent / "callgrind-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no folder for callgrind's files");
  m_folder = pattern;
}

CallgrindRun::~CallgrindRun() {
  // A kept folder is only named on standard error and never removed, so its files stay for
  // callgrind_annotate.
  if (m_kept) {
    std::fprintf(stderr, "callgrind's files kept in %s\n", m_folder.c_str());
    return;
  }
  // Removal errors are swallowed so that the destructor never throws.
  std::error_code ignored;
  std::filesystem::remove_all(m_folder, ignored);
}

std::vector<std::string> CallgrindRun::Command(const std::vector<std::string>& program) const {
  // valgrind expands %p to the process id, so a forked child writes beside its parent rather than
  // over its file.
  std::vector<std::string> command{KW_VALGRIND_PATH, "--tool=callgrind", "--quiet",
                                   "--callgrind-out-file=" + (m_folder / kOutputName).string() + ".%p"};
  // The caller's options go before the program, since everything after the program's path is
  // passed to the program.
  command.insert(command.end(), m_options.begin(), m_options.end());
  command.insert(command.end(), program.begin(), program.end());
  return command;
}

std::vector<CallgrindRun::Dump> CallgrindRun::Dumps() const {
  std::vector<Dump> dumps;
  // Every file in the folder is reread on each call, so files written since the last call are
  // seen; their order is that of directory iteration, which is unspecified.
  for (const auto& entry : std::filesystem::directory_iterator(m_folder)) dumps.push_back(ReadDump(entry.path()));
  return dumps;
}

std::optional<CallgrindRun::Dump> CallgrindRun::DumpAt(const std::string& trigger, int thread, pid_t pid) const {
  for (const Dump& dump : Dumps()) {
    // The first match wins; thread 0 matches only files with no "thread:" line, and pid 0 lets any
    // process match.
    if (dump.trigger == trigger && dump.thread == thread && (pid == 0 || dump.pid == pid)) return dump;
  }
  return std::nullopt;
}

std::vector<CallgrindRun::Dump> CallgrindRun::ThreadDumpsAt(const std::string& trigger, pid_t pid) const {
  std::vector<Dump> dumps = Dumps();
  // Unlike DumpAt, the pid must match exactly here; no value stands for any process.
  std::erase_if(dumps, [&](const Dump& dump) { return dump.trigger != trigger || dump.pid != pid; });
  return dumps;
}

std::optional<unsigned long long> CallgrindRun::InstructionsAt(const std::string& trigger, int thread, pid_t pid) const {
  const std::optional<Dump> dump = DumpAt(trigger, thread, pid);
  if (!dump) return std::nullopt;
  return dump->instructions;
}

namespace {

// Reads a dump's function lines: each "fn=" (a function whose counts follow) and "cfn=" (the function
// the next "calls=" line calls) with its name, and each "calls=" line with its count and the
// instructions of those calls, callees and all (the line after it: its position, then the count).
// Names are written once with their number, "(12) name", and later by the number alone.
template <typename Visit>
void ReadFunctionLines(const std::filesystem::path& dump, Visit&& visit) {
  // Maps a number in parentheses, "(12)", to its full name so later lines giving only "(12)"
  // resolve; an unseen number yields an empty name.
  std::map<std::string, std::string> names;
  std::ifstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    const bool called = line.rfind("cfn=", 0) == 0;
    if (called || line.rfind("fn=", 0) == 0) {
      const std::string reference = line.substr(line.find('=') + 1);
      const std::size_t numberEnd = reference.find(')');
      std::string name = reference;
      // A reference not starting with "(" or lacking ")" is taken as the name itself.
      if (reference.rfind('(', 0) == 0 && numberEnd != std::string::npos) {
        const std::string number = reference.substr(0, numberEnd + 1);
        // For "(12) foo" the number is "(12)" and the name starts two characters past the ")",
        // giving "foo".
        if (numberEnd + 1 < reference.size()) names[number] = reference.substr(numberEnd + 2);
        name = names[number];
      }
      visit(called ? FunctionLine::kCalled : FunctionLine::kCounted, name, 0ULL, 0ULL);
    } else if (line.rfind("calls=", 0) == 0) {
      std::string cost;
      // The cost line follows its calls= line: "15 3400" gives inclusive 3400, the number after
      // the first space; a line with no space gives 0.
      std::getline(lines, cost);
      const std::size_t position = cost.find(' ');
      const unsigned long long inclusive = position == std::string::npos ? 0 : std::stoull(cost.substr(position + 1));
      // std::stoull stops at the first space, so "calls=4 15" gives a count of 4.
      visit(FunctionLine::kCalls, std::string(), std::stoull(line.substr(6)), inclusive);
    }
  }
}

}  // namespace

std::set<std::string> CountedFunctions(const std::filesystem::path& dump) {
  std::set<std::string> counted;
  ReadFunctionLines(dump, [&](FunctionLine kind, const std::string& name, unsigned long long, unsigned long long) {
    if (kind == FunctionLine::kCounted) counted.insert(name);
  });
  return counted;
}

unsigned long long CallsTo(const std::filesystem::path& dump, const std::string& functionName) {
  // Matches by substring, so a short text also counts calls to every function whose written name
  // contains it.
  return CallsTo(dump, [&](const std::string& name) { return name.find(functionName) != std::string::npos; }).calls;
}

Calls CallsTo(const std::filesystem::path& dump, const std::function<bool(const std::string&)>& called) {
  bool calledMatches = false;
  Calls calls;
  ReadFunctionLines(dump, [&](FunctionLine kind, const std::string& name, unsigned long long count,
                              unsigned long long inclusive) {
    // The match from the last cfn= line applies to the next calls= line only and is then cleared,
    // so a calls= line with no cfn= since the previous one is not counted.
    if (kind == FunctionLine::kCalled) calledMatches = called(name);
    if (kind == FunctionLine::kCalls) {
      if (calledMatches) {
        calls.calls += count;
        calls.instructions += inclusive;
      }
      calledMatches = false;
    }
  });
  return calls;
}

// Runs callgrind_control with "--dump=<name>" against the pid; success means it exited with status
// 0 within 60 seconds.
bool DumpCounts(pid_t pid, const std::string& name) {
  const std::string dump = "--dump=" + name;
  const std::string target = std::to_string(pid);
  char* arguments[] = {const_cast<char*>(KW_CALLGRIND_CONTROL_PATH), const_cast<char*>(dump.c_str()),
                       const_cast<char*>(target.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both output streams go to /dev/null, which keeps the tool's messages out of this process's
  // printed figures.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t control = 0;
  const int spawned = posix_spawn(&control, arguments[0], &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  // A control process that hangs is killed after 60 seconds, and that counts as a failure.
  const int status = AwaitEnd(control, std::chrono::seconds(60));
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int AwaitEnd(pid_t pid, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    // WNOHANG polls without blocking, so the deadline is checked between polls 20 ms apart.
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped == pid) return status;
    // EINTR only retries; any other error, such as a pid that is not this process's child, returns
    // -1 at once.
    if (reaped == -1 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      // After SIGKILL a blocking wait reaps the child so it does not linger as a zombie; -1 is
      // still returned.
      while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
      }
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void InstructionFigure(const std::string& what, const std::vector<double>& counts, CountUnit unit) {
  // For example, counts of 2,500,000 and 2,600,000 in millions become 2.5 and 2.6, and the runs
  // print as 2.500 and 2.600.
  const double size = unit == CountUnit::kMillions ? 1e6 : 1e3;
  std::vector<double> scaled;
  for (const double count : counts) scaled.push_back(count / size);
  Figure("%s: %.3f %s instructions (runs: %s)", what.c_str(), Median(scaled),
         unit == CountUnit::kMillions ? "million" : "thousand", Joined(scaled, 3).c_str());
}

bool CheckInstructions(const std::string& what, const std::vector<double>& program, const std::vector<double>& floor,
                       double bound) {
  std::vector<double> ratios;
  // Runs are paired by index up to the shorter list, so extra runs on one side get no ratio.
  for (std::size_t run = 0; run < std::min(program.size(), floor.size()); ++run) ratios.push_back(program[run] / floor[run]);
  // Failing here when no run is paired keeps the min_element and max_element dereferences below
  // valid.
  if (ratios.empty()) {
    std::printf("check: %s: no count: FAIL\n", what.c_str());
    return false;
  }
  Figure("%s: the runs' ratios %s, lowest %.4f, highest %.4f", what.c_str(), Joined(ratios, 3).c_str(),
         *std::ranges::min_element(ratios), *std::ranges::max_element(ratios));
  // The verdict rests on the ratio of the medians; the per-run ratios printed above are shown but
  // not judged.
  return CheckBound(what + ", median of the runs", Median(program) / Median(floor), bound);
}

}  // namespace bench
