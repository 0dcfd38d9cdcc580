/*
 * Runs one measurement round in a fresh copy of this executable and hands its step silences back
 * through a text file. The parent picks a report path, starts the child with the flag, that path
 * and the round's arguments, waits, then reads exactly the number of steps it expects. The child
 * parses its arguments with RoundRequestOf and writes the report with WriteRoundReport, which
 * renames it into place only once it is complete.
 */
#include "bench/gui/round_process.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string_view>
#include <thread>

#include "bench/support/spawned_program.h"

namespace uibench {
namespace {

// A child makes its world and its token before its round: a second or two, more under load.
constexpr std::chrono::seconds kRunLimit{60};

// One line per silence: ten space-separated fields, in the order Read parses them.
void Write(std::ostream& out, const Silence& silence) {
  out << silence.from << ' ' << silence.to << ' ' << silence.wall << ' ' << silence.lessMachineWaits << ' '
      << silence.ownWork << ' ' << silence.ownWorkFrom << ' ' << silence.ownWorkTo << ' ' << silence.ownWorkInKernel
      << ' ' << silence.ownWorkMinorFaults << ' ' << silence.ownWorkMajorFaults << '\n';
}

// Fails if any of the ten fields is missing or does not parse.
bool Read(std::istream& in, Silence& silence) {
  return static_cast<bool>(in >> silence.from >> silence.to >> silence.wall >> silence.lessMachineWaits >>
                           silence.ownWork >> silence.ownWorkFrom >> silence.ownWorkTo >> silence.ownWorkInKernel >>
                           silence.ownWorkMinorFaults >> silence.ownWorkMajorFaults);
}

}  // namespace

std::optional<RoundRequest> RoundRequestOf(int argc, char** argv, const char* flag, std::size_t arguments) {
  // argv holds the program, the flag, the report, then the kind's arguments; with arguments 2,
  // argc must be exactly 5.
  if (argc < 3 || static_cast<std::size_t>(argc) != 3 + arguments || std::string_view(argv[1]) != flag) {
    return std::nullopt;
  }
  return RoundRequest{.report = argv[2], .arguments = std::vector<std::string>(argv + 3, argv + argc)};
}

void WriteRoundReport(const std::filesystem::path& report, const std::vector<Silence>& steps) {
  // Written aside and renamed into place: the parent never reads half a report.
  const std::filesystem::path written = report.string() + ".part";
  {
    std::ofstream out(written);
    // Seventeen significant digits let each double be read back exactly.
    out.precision(17);
    for (const Silence& step : steps) Write(out, step);
  }
  std::filesystem::rename(written, report);
}

std::optional<std::vector<Silence>> RunRoundProcess(const char* flag, const std::vector<std::string>& arguments,
                                                    std::size_t steps) {
  // The parent's pid and the flag in the name keep concurrent benches and round kinds apart.
  const std::filesystem::path report =
      std::filesystem::temp_directory_path() / ("round-" + std::to_string(getpid()) + std::string(flag));
  // Removes a stale report so an old one is never read as this round's.
  std::filesystem::remove(report);
  {
    std::vector<std::string> command{std::filesystem::read_symlink("/proc/self/exe").string(), flag, report.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    SpawnedProgram child(command);
    const auto end = std::chrono::steady_clock::now() + kRunLimit;
    // Polls every 20 ms until the child ends or kRunLimit passes.
    while (child.Running() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::vector<Silence> read(steps);
  std::ifstream in(report);
  bool whole = true;
  // Stops at the first failed read: a report with fewer lines than steps gives nothing, and extra
  // lines are ignored.
  for (Silence& step : read) whole = whole && Read(in, step);
  std::filesystem::remove(report);
  if (!whole) return std::nullopt;
  return read;
}

}  // namespace uibench
