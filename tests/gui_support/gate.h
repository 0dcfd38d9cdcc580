#pragma once

#include <atomic>

namespace gui_test {

// A point a worker holds at until the test lets it go on, however long the test takes to get there. A
// fixture opens its gates in TearDown, so that a test that failed half-way still lets its workers end.
class Gate {
 public:
  // On the worker: holds until the gate is open.
  void Pass() const { m_open.wait(false); }
  void Open() {
    m_open = true;
    m_open.notify_all();
  }
  void Close() { m_open = false; }

 private:
  std::atomic<bool> m_open{false};
};

}  // namespace gui_test
