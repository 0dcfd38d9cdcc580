// The token layer's read of 100 certificates counted in instructions under callgrind: the read alone in
// the token layer's process (layer_read_process: P11ReadTokenCertificates) against the read alone in a
// bare process (bare_read_process: plain Cryptoki calls, each certificate parsed once and its common
// name taken), on the same token through the same module. The count does not move with the machine's
// load; a few runs of each show that it does not move from run to run either. Bound 1.2, the token
// layer's goal over a bare read.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/bound_check.h"
#include "bench/support/instruction_count.h"
#include "bench/support/spawned_program.h"
#include "bench/token/read_process_world.h"

namespace {

constexpr int kCertificates = 100;
constexpr int kRuns = 2;
constexpr double kReadBound = 1.2;
constexpr std::chrono::seconds kRunLimit{120};

// The instructions of the process's read, under callgrind.
double CountedRead(const std::vector<std::string>& process) {
  const bench::CallgrindRun callgrind({});
  SpawnedProgram run(callgrind.Command(process));
  if (!run.started()) throw std::runtime_error("valgrind did not start");
  const int status = bench::AwaitEnd(run.pid(), kRunLimit);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("a reading process failed: " + process[0]);
  const std::optional<unsigned long long> read = callgrind.InstructionsAt("token read");
  if (!read) {
    std::string written;
    for (const bench::CallgrindRun::Dump& dump : callgrind.Dumps()) written += " \"" + dump.trigger + "\"";
    throw std::runtime_error("no count of the read: " + process[0] + "; its dumps:" + written);
  }
  return static_cast<double>(*read);
}

}  // namespace

int main() {
  try {
    const ReadProcessWorld world("Instruction bench", kCertificates);
    std::vector<double> layerCounts;
    std::vector<double> bareCounts;
    for (int run = 0; run < kRuns; ++run) {
      layerCounts.push_back(CountedRead(world.layer));
      bareCounts.push_back(CountedRead(world.bare));
    }
    bench::Figure("load average %s; %d certificates read, instructions under callgrind, %d runs of each",
                  bench::LoadAverage().c_str(),
                  kCertificates, kRuns);
    bench::InstructionFigure("token layer's read", layerCounts);
    bench::InstructionFigure("bare read", bareCounts);
    return bench::CheckInstructions("token instruction check: token layer's read / bare read, " +
                                        std::to_string(kCertificates) + " certificates",
                                    layerCounts, bareCounts, kReadBound)
               ? 0
               : 1;
  } catch (const std::exception& error) {
    std::printf("check: token instruction check: %s: FAIL\n", error.what());
    return 1;
  }
}
