#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "bench/gui/drawn_window_watch.h"
#include "bench/support/instruction_count.h"
#include "bench/support/spawned_program.h"

// A program with a main window spawned under callgrind, its threads counted apart, and watched from
// outside from before its start (DrawnWindowWatch), for the checks on instructions of the start and the
// idle window.
namespace uibench {

class CountedWindowProgram {
 public:
  // Valgrind's number of the process's main thread, whose counts go to the files of that number.
  static constexpr int kMainThread = 1;

  explicit CountedWindowProgram(const char* path);

  // Empty once its main window is mapped; else why it is not, within the limit.
  std::string AwaitMapped(std::chrono::seconds limit);

  DrawnWindowWatch& watch() { return m_watch; }
  const bench::CallgrindRun& callgrind() const { return m_callgrind; }
  SpawnedProgram& program() { return m_program; }

 private:
  DrawnWindowWatch m_watch;  // connected before the program starts, so that its map is seen
  bench::CallgrindRun m_callgrind;
  SpawnedProgram m_program;
};

}  // namespace uibench
