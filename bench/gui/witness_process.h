#pragma once

#include <filesystem>
#include <optional>

#include "bench/gui/machine_witness.h"
#include "bench/support/spawned_program.h"

// The machine witness in a process of its own, beside a measurement made in the bench's own process.
// Beside the insertions the witness must not share the process: its text shaping and drawing take the
// same font and text caches, and their locks, as the windows' trees do, and so slowed the main window's
// insertions and the bare frame's by different amounts from run to run. The child is this bench run
// again with the flag and the path of its report; it runs the witness until it is told to end (SIGTERM)
// and then writes every run (its time, and when it ran on the steady clock) to the report.
namespace uibench {

inline constexpr char kWitnessFlag[] = "--witness";

// The child's side: its report's path from its arguments (none when they are not a witness's); SIGTERM
// blocked first thing in main, before the toolkit starts threads of its own, so that every thread
// blocks it and only the run's wait takes it; and its run, which ends with the status to exit with.
std::optional<std::filesystem::path> WitnessReportOf(int argc, char** argv);
bool BlockTermination();
int RunWitnessUntilTerminated(const std::filesystem::path& report);

// The parent's side: starts the child, which starts its runs once its toolkit is up.
class WitnessProcess {
 public:
  WitnessProcess();
  WitnessProcess(const WitnessProcess&) = delete;
  WitnessProcess& operator=(const WitnessProcess&) = delete;

  // Ends the child and returns its runs (none when it wrote no report).
  WitnessRuns Stop();

 private:
  std::filesystem::path m_report;
  std::optional<SpawnedProgram> m_child;
};

}  // namespace uibench
