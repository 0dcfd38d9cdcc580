/*
 * Times the certificate page once per fresh process. The parent reruns its own executable with
 * kCertificatePageRunFlag, a report path, the bed folder and a serial. The child finds its request
 * with CertificatePageRunRequestOf, times a round and writes the three Silence figures to the
 * report. The parent waits up to kRunLimit, reads the report back, deletes it, and adds each
 * figure to its runs.
 */
#include "bench/gui/certificate_page_process.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "bench/support/spawned_program.h"

namespace {

// A child makes its world and copies the token before its round: a second or two, more under load.
constexpr std::chrono::seconds kRunLimit{60};

void Write(std::ostream& out, const uibench::Silence& silence) {
  // Each Silence is one line of three space-separated fields; Read must take them in the same
  // order.
  out << silence.wall << ' ' << silence.lessCoreWaits << ' ' << silence.ownWork << '\n';
}

bool Read(std::istream& in, uibench::Silence& silence) {
  return static_cast<bool>(in >> silence.wall >> silence.lessCoreWaits >> silence.ownWork);
}

std::optional<CertificatePageRound> ReadReport(const std::filesystem::path& file) {
  std::ifstream in(file);
  CertificatePageRound round;
  // A missing or short file, such as one left by a child that ended early, gives no round.
  if (!Read(in, round.firstShow) || !Read(in, round.fillAfterLogIn) || !Read(in, round.laterShow)) return std::nullopt;
  return round;
}

// Runs this program again with the flag until it ends (ended after the limit); its round, or nothing.
std::optional<CertificatePageRound> RunChild(const CertificatePageRunRequest& request) {
  const std::filesystem::path& report = request.report;
  // An earlier report is removed first, so a child that writes nothing cannot pass off an old
  // round as its own.
  std::filesystem::remove(report);
  {
    // The path of the running executable is read from /proc/self/exe, so the child is this same
    // bench.
    SpawnedProgram child({std::filesystem::read_symlink("/proc/self/exe").string(), kCertificatePageRunFlag,
                          report.string(), request.bedFolder.string(), request.serial});
    const auto end = std::chrono::steady_clock::now() + kRunLimit;
    while (child.Running() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::optional<CertificatePageRound> round = ReadReport(report);
  std::filesystem::remove(report);
  return round;
}

}  // namespace

std::optional<CertificatePageRunRequest> CertificatePageRunRequestOf(int argc, char** argv) {
  // Exactly program, flag, report, bed folder and serial; any other command line is a normal
  // start.
  if (argc != 5 || std::string_view(argv[1]) != kCertificatePageRunFlag) return std::nullopt;
  return CertificatePageRunRequest{.report = argv[2], .bedFolder = argv[3], .serial = argv[4]};
}

void WriteCertificatePageReport(const std::filesystem::path& file, const CertificatePageRound& round) {
  std::ofstream out(file);
  // Seventeen significant digits, so any floating-point figure reads back as it was written.
  out.precision(17);
  Write(out, round.firstShow);
  Write(out, round.fillAfterLogIn);
  Write(out, round.laterShow);
}

CertificatePageRuns TimeCertificatePageInProcesses(int runs, const std::filesystem::path& bedFolder,
                                                   const std::string& serial) {
  CertificatePageRuns figures;
  const CertificatePageRunRequest request{
      .report = std::filesystem::temp_directory_path() / "certificate-page-round", .bedFolder = bedFolder, .serial = serial};
  for (int run = 1; run <= runs; ++run) {
    const std::optional<CertificatePageRound> round = RunChild(request);
    if (!round) {
      // Runs are counted from 1. If run 3 fails, the message is "run 3 gave no round" and the
      // figures hold runs 1 and 2 only.
      figures.failure = "run " + std::to_string(run) + " gave no round";
      break;
    }
    figures.firstShow.Add(round->firstShow);
    figures.fillAfterLogIn.Add(round->fillAfterLogIn);
    figures.laterShow.Add(round->laterShow);
  }
  return figures;
}
