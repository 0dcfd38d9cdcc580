#include "bench/gui/witness_process.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace uibench {

namespace {

sigset_t Termination() {
  sigset_t termination;
  sigemptyset(&termination);
  sigaddset(&termination, SIGTERM);
  return termination;
}

}  // namespace

std::optional<std::filesystem::path> WitnessReportOf(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[1]) != kWitnessFlag) return std::nullopt;
  return std::filesystem::path(argv[2]);
}

bool BlockTermination() {
  const sigset_t termination = Termination();
  return pthread_sigmask(SIG_BLOCK, &termination, nullptr) == 0;
}

int RunWitnessUntilTerminated(const std::filesystem::path& report) {
  const sigset_t termination = Termination();
  MachineWitness witness;
  int signal = 0;
  while (sigwait(&termination, &signal) != 0) {
  }
  witness.Stop();
  // Written aside and renamed into place: the parent never reads half a report.
  const std::filesystem::path written = report.string() + ".part";
  {
    std::ofstream out(written);
    out.precision(17);
    for (const MachineWitness::Run& run : witness.runs()) out << run.work << '\n';
    if (!out) return 1;
  }
  std::filesystem::rename(written, report);
  return 0;
}

WitnessProcess::WitnessProcess()
    : m_report(std::filesystem::temp_directory_path() / ("witness-runs-" + std::to_string(getpid()))) {
  std::filesystem::remove(m_report);
  m_child.emplace(
      std::vector<std::string>{std::filesystem::read_symlink("/proc/self/exe").string(), kWitnessFlag, m_report.string()});
}

MachineWitness::Figures WitnessProcess::Stop() {
  m_child.reset();  // SIGTERM, and the child's end waited for
  std::vector<double> work;
  {
    std::ifstream in(m_report);
    for (double ms = 0; in >> ms;) work.push_back(ms);
  }
  std::filesystem::remove(m_report);
  return MachineWitness::FiguresOf(work);
}

}  // namespace uibench
