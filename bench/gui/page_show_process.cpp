/*
 * Runs each page round in a child process and carries its figures back through a text file. The
 * parent starts this same program with kPageRunFlag and the request's fields, polls it up to
 * kRunLimit, and reads the three Silence records the child wrote with WritePageReport. Write and
 * Read must keep the same field order, with one record per line.
 */
#include "bench/gui/page_show_process.h"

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
  out << silence.wall << ' ' << silence.lessCoreWaits << ' ' << silence.ownWork << ' ' << silence.ownWorkFrom << ' '
      << silence.ownWorkTo << ' ' << silence.ownWorkInKernel << ' ' << silence.ownWorkMinorFaults << ' '
      << silence.ownWorkMajorFaults << '\n';
}

bool Read(std::istream& in, uibench::Silence& silence) {
  return static_cast<bool>(in >> silence.wall >> silence.lessCoreWaits >> silence.ownWork >> silence.ownWorkFrom >>
                           silence.ownWorkTo >> silence.ownWorkInKernel >> silence.ownWorkMinorFaults >>
                           silence.ownWorkMajorFaults);
}

std::optional<PageRound> ReadReport(const std::filesystem::path& file) {
  std::ifstream in(file);
  PageRound round;
  // All three records must parse. A missing or short file, as when the child died or was cut off,
  // gives nothing.
  if (!Read(in, round.firstShow) || !Read(in, round.fillAfterLogIn) || !Read(in, round.laterShow)) return std::nullopt;
  return round;
}

// Runs this program again with the flag until it ends (ended after the limit); its round, or nothing.
std::optional<PageRound> RunChild(const PageRunRequest& request) {
  const std::filesystem::path& report = request.report;
  // An old report is removed first, so that a child that writes none cannot pass off an earlier
  // round's file.
  std::filesystem::remove(report);
  {
    // The child is started from /proc/self/exe, so it is this very binary. Leaving the block
    // destroys the SpawnedProgram before the report is read, whether the child ended or the limit
    // passed.
    SpawnedProgram child({std::filesystem::read_symlink("/proc/self/exe").string(), kPageRunFlag, report.string(),
                          request.bedFolder.string(), request.serial, request.pageKey});
    const auto end = std::chrono::steady_clock::now() + kRunLimit;
    while (child.Running() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::optional<PageRound> round = ReadReport(report);
  // Every run reuses the one report name in the temporary folder, so the file is removed once it
  // has been read.
  std::filesystem::remove(report);
  return round;
}

}  // namespace

std::optional<PageRunRequest> PageRunRequestOf(int argc, char** argv) {
  // Only the flag followed by exactly four values makes a child's request. Any other argument list
  // means a normal run.
  if (argc != 6 || std::string_view(argv[1]) != kPageRunFlag) return std::nullopt;
  return PageRunRequest{.report = argv[2], .bedFolder = argv[3], .serial = argv[4], .pageKey = argv[5]};
}

void WritePageReport(const std::filesystem::path& file, const PageRound& round) {
  std::ofstream out(file);
  // Seventeen significant digits let a double round-trip, so the parent reads back exactly the
  // values the child measured.
  out.precision(17);
  Write(out, round.firstShow);
  Write(out, round.fillAfterLogIn);
  Write(out, round.laterShow);
}

PageShowRuns TimePagesInProcesses(int rounds, const std::filesystem::path& bedFolder, const std::string& serial) {
  PageShowRuns figures;
  for (const TreePage& page : TreePages()) figures.pages.push_back({.page = &page, .firstShow = {}, .fillAfterLogIn = {}, .laterShow = {}});
  PageRunRequest request{
      .report = std::filesystem::temp_directory_path() / "page-round", .bedFolder = bedFolder, .serial = serial, .pageKey = {}};
  // By turns, so that the machine's load falls on every page alike.
  for (int round = 1; round <= rounds; ++round) {
    for (PageRuns& runs : figures.pages) {
      request.pageKey = runs.page->key;
      const std::optional<PageRound> result = RunChild(request);
      if (!result) {
        // A single run without a round ends the whole timing and returns the figures gathered so
        // far.
        figures.failure = std::string(runs.page->name) + ", round " + std::to_string(round) + ": no round";
        return figures;
      }
      runs.firstShow.Add(result->firstShow);
      // Only the certificate page times a fill and a later show. The other pages' rounds leave
      // those records empty, so they are not added.
      if (IsCertificatePage(*runs.page)) {
        runs.fillAfterLogIn.Add(result->fillAfterLogIn);
        runs.laterShow.Add(result->laterShow);
      }
    }
  }
  return figures;
}
