#pragma once

#include <sys/types.h>

#include <string>

namespace gui_test {

// An X display of this test process alone: a virtual screen (Xvfb, 1024x768, 24 bits) on a free
// display number, made DISPLAY for the process and stopped with the object. Tests running in parallel
// then never share windows, focus, pointer or screen contents. With KW_GUI_TEST_DISPLAY=shared the
// DISPLAY given to the process is used instead; otherwise an Xvfb that does not start is a failure,
// never a reason to share another test's display.
class PrivateDisplay {
 public:
  PrivateDisplay();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  const std::string& name() const { return m_name; }
  // Whether the process has its display (its own, or the shared one it was told to use).
  bool ok() const { return !m_name.empty(); }

 private:
  bool Start();

  pid_t m_pid = -1;
  std::string m_name;
};

}  // namespace gui_test
