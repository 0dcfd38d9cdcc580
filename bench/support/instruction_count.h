#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Instruction counts under valgrind's callgrind: the work a part of the program does, the same on any
// x86-64 machine and at any load, where a clock on a shared machine moves by more than the distance
// between a figure and its bound. A program runs under callgrind as a process of its own; its counts
// come back from the files callgrind writes: at a client request of the counted code (CountedSpan, or
// CALLGRIND_DUMP_STATS_AT in <valgrind/callgrind.h>), or at the process's end, also when a signal
// ends it.
namespace bench {

// The files of one callgrind run, in a fresh folder of their own removed with it; when
// KW_BENCH_KEEP_CALLGRIND names a folder, made in it and kept (and named on standard error), for
// callgrind_annotate to say where the instructions went.
class CallgrindRun {
 public:
  // The options given to callgrind beside the output file's (for instance "--separate-threads=yes").
  explicit CallgrindRun(std::vector<std::string> options);
  ~CallgrindRun();
  CallgrindRun(const CallgrindRun&) = delete;
  CallgrindRun& operator=(const CallgrindRun&) = delete;

  // The command that runs the program (its path first, then its arguments) under callgrind.
  std::vector<std::string> Command(const std::vector<std::string>& program) const;

  // What one written file counted.
  struct Dump {
    std::filesystem::path file;
    std::string trigger;  // the client request's name, or "Program termination"
    pid_t pid = 0;        // the process's (a process the counted one forked writes files of its own)
    int thread = 0;       // with --separate-threads=yes: valgrind's number of the thread (1 the main one)
    unsigned long long instructions = 0;
  };
  // Every file written so far.
  std::vector<Dump> Dumps() const;
  // The dump that the client request of that name wrote (of the thread, when the threads are counted
  // apart; of the process, when a pid is given); nothing when it wrote none.
  std::optional<Dump> DumpAt(const std::string& trigger, int thread = 0, pid_t pid = 0) const;
  // Every thread's dump of that name, of the process; with the threads counted apart, a dump from
  // outside writes one for each thread the process has had.
  std::vector<Dump> ThreadDumpsAt(const std::string& trigger, pid_t pid) const;
  // Its instructions.
  std::optional<unsigned long long> InstructionsAt(const std::string& trigger, int thread = 0, pid_t pid = 0) const;

 private:
  std::vector<std::string> m_options;
  bool m_kept;
  std::filesystem::path m_folder;
};

// The functions the dump counted instructions of, by the names callgrind writes (with their parameters).
std::set<std::string> CountedFunctions(const std::filesystem::path& dump);

// How often the dump's counted code called a function whose name (as callgrind writes it, with its
// parameters) holds the text.
unsigned long long CallsTo(const std::filesystem::path& dump, const std::string& functionName);

// The calls of the dump's counted code to the functions the test takes by name, and their instructions,
// callees and all (a function that calls another that the test takes is counted twice).
struct Calls {
  unsigned long long calls = 0;
  unsigned long long instructions = 0;
};
Calls CallsTo(const std::filesystem::path& dump, const std::function<bool(const std::string&)>& called);

// Has a process running under callgrind write its counts so far, from outside (callgrind_control), and
// start counting afresh; the dump's trigger is "dump <name>". True when callgrind took the command.
bool DumpCounts(pid_t pid, const std::string& name);

// Waits for the process to end (at most the limit, else it is killed); its wait status, or -1.
int AwaitEnd(pid_t pid, std::chrono::seconds limit);

// Prints one side's counts of a check as a figure: "<what>: <median> <unit> instructions (runs: a, b,
// ...)", in millions or thousands.
enum class CountUnit { kMillions, kThousands };
void InstructionFigure(const std::string& what, const std::vector<double>& counts, CountUnit unit = CountUnit::kMillions);

// The check of a program's count against its floor's, in the same run: prints the ratio of the medians,
// with the lowest and highest of the runs' ratios beside it, and whether it is within the bound.
bool CheckInstructions(const std::string& what, const std::vector<double>& program, const std::vector<double>& floor,
                       double bound);

}  // namespace bench
