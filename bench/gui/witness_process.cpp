/*
 * Lets the bench run the machine witness in a child process of its own. In the child,
 * `BlockTermination` must run before any other thread starts, so that `RunWitnessUntilTerminated`
 * can wait for SIGTERM with `sigwait`. After the signal the child stops the witness and writes one
 * line per run, "work from to", to a temporary file that it then renames onto the report path. In
 * the parent, the constructor starts this same executable with the witness flag and the report
 * path. `Stop` ends the child, and only then reads the report and deletes it.
 */
#include "bench/gui/witness_process.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace uibench {

namespace {

// A set holding only SIGTERM, built the same way for both the blocking and the wait so that they
// name the same signal.
sigset_t Termination() {
  sigset_t termination;
  sigemptyset(&termination);
  sigaddset(&termination, SIGTERM);
  return termination;
}

}  // namespace

std::optional<std::filesystem::path> WitnessReportOf(int argc, char** argv) {
  // Exactly two arguments must follow the program name, the flag and then the path; any other
  // command line is an ordinary run.
  if (argc != 3 || std::string_view(argv[1]) != kWitnessFlag) return std::nullopt;
  return std::filesystem::path(argv[2]);
}

bool BlockTermination() {
  const sigset_t termination = Termination();
  // New threads inherit the calling thread's signal mask, so the block reaches every thread only
  // when no other thread has started yet.
  return pthread_sigmask(SIG_BLOCK, &termination, nullptr) == 0;
}

int RunWitnessUntilTerminated(const std::filesystem::path& report) {
  const sigset_t termination = Termination();
  MachineWitness witness;
  int signal = 0;
  // `sigwait` returns 0 once SIGTERM is taken; on a nonzero return the loop simply waits again.
  while (sigwait(&termination, &signal) != 0) {
  }
  const WitnessRuns runs = witness.Stop();
  // Written aside and renamed into place: the parent never reads half a report.
  const std::filesystem::path written = report.string() + ".part";
  {
    std::ofstream out(written);
    // Seventeen significant digits, so that each double reads back in the parent as the same
    // value.
    out.precision(17);
    for (const WitnessRuns::Run& run : runs.runs()) out << run.work << ' ' << run.from << ' ' << run.to << '\n';
    // On a write failure the temporary file is never renamed, so `Stop` finds no report and
    // returns no runs.
    if (!out) return 1;
  }
  std::filesystem::rename(written, report);
  return 0;
}

WitnessProcess::WitnessProcess()
    : m_report(std::filesystem::temp_directory_path() / ("witness-runs-" + std::to_string(getpid()))) {
  // Removes any report left by an earlier process that had the same pid, so that `Stop` never
  // reads its runs.
  std::filesystem::remove(m_report);
  m_child.emplace(
      std::vector<std::string>{std::filesystem::read_symlink("/proc/self/exe").string(), kWitnessFlag, m_report.string()});
}

WitnessRuns WitnessProcess::Stop() {
  m_child.reset();  // SIGTERM, and the child's end waited for
  std::vector<WitnessRuns::Run> runs;
  {
    std::ifstream in(m_report);
    // Reads "work from to" triples until the stream fails; a missing file gives no runs, and a
    // truncated line ends the reading there.
    for (WitnessRuns::Run run; in >> run.work >> run.from >> run.to;) runs.push_back(run);
  }
  std::filesystem::remove(m_report);
  return WitnessRuns(std::move(runs));
}

}  // namespace uibench
