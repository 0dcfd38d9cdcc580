#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A real window manager on the test process's display, for the tests that look at what it does with
// the program's windows: how it stacks them and which boxes their frames get. Without one, Xvfb maps
// windows as they come and stacks nothing.
namespace gui_test {

// Debian's openbox managing the display while the object stands; the test fails when it does not take
// the screen within its deadline (scripts/install-deps installs it).
class WindowManager {
 public:
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool running() const { return m_pid > 0; }

 private:
  pid_t m_pid = -1;
};

// The titles of the top-level windows the window manager shows, from the lowest to the highest in its
// stacking order.
std::vector<std::wstring> ShownWindowsBottomToTop();

// Whether the window of this title is shown above the other one (false when either is not shown).
bool IsShownAbove(const std::wstring& upper, const std::wstring& lower);

// The actions the window manager allows on the shown window of this title, as their atom names
// ("_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", ...).
std::vector<std::string> AllowedActions(const std::wstring& title);

}  // namespace gui_test
