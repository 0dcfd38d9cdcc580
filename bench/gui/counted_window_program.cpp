#include "bench/gui/counted_window_program.h"

#include <algorithm>

namespace uibench {

CountedWindowProgram::CountedWindowProgram(const char* path)
    : m_callgrind({"--separate-threads=yes"}), m_program(m_callgrind.Command({path})) {}

std::string CountedWindowProgram::AwaitMapped(std::chrono::seconds limit) {
  if (!m_watch.failure().empty()) return m_watch.failure();
  if (!m_program.started()) return "valgrind did not start";
  using Clock = DrawnWindowWatch::Clock;
  const Clock::time_point end = Clock::now() + limit;
  // In short slices, so that a program that ends before its window shows is told at once.
  while (Clock::now() < end && m_program.Running()) {
    if (m_watch.AwaitMainWindow(m_program.pid(), std::min(end, Clock::now() + std::chrono::milliseconds(100)))) return {};
  }
  return "its main window was not mapped";
}

}  // namespace uibench
