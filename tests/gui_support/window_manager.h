#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include <wx/gdicmn.h>

class wxWindow;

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

  // Stops the manager's process until Resume (or the object's end): the windows it manages wait for it
  // meanwhile, a new window's map among them.
  void Pause();
  void Resume();

 private:
  pid_t m_pid = -1;
  bool m_paused = false;
};

// The titles of the top-level windows the window manager shows, from the lowest to the highest in its
// stacking order.
std::vector<std::wstring> ShownWindowsBottomToTop();

// Returns once the window manager has handled every event the X server had sent it before the call (a
// click on a window it manages, say): it answers a frame-extents request of our own only after those.
// False when the display cannot be opened or no answer comes within the condition limit.
bool SyncWithWindowManager();

// Whether the window of this title is shown above the other one (false when either is not shown).
bool IsShownAbove(const std::wstring& upper, const std::wstring& lower);

// The actions the window manager allows on the shown window of this title, as their atom names
// ("_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", ...).
std::vector<std::string> AllowedActions(const std::wstring& title);

// Asks the window manager to close the shown window of this title, as its close box does; false when no
// such window shows.
bool CloseThroughWindowManager(const std::wstring& title);

// Whether the X server shows the window's top-level window: mapped, and every window it sits in too. A
// window manager maps a window it manages only once it has framed and placed it, so until then the
// window stands where the program asked for it, not where it will show.
bool IsShownByServer(wxWindow& window);

// Delivers to the X window the request that a window manager sends when the window's close box is
// pressed (WM_DELETE_WINDOW), without a window manager; false when the display cannot be opened.
bool DeliverCloseRequest(unsigned long window);

// Whether the window manager offers a minimise or a maximise box on the shown window of this title.
bool OffersMinimiseOrMaximise(const std::wstring& title);

// How the window manager frames the shown window of this title: the frame's outer width, the height of
// its title bar, and the boxes on the bar's left (the window's icon) and right (the close, minimise and
// maximise boxes it offers). Nothing when no such window shows.
struct TitleBar {
  int frameWidth = 0;
  int height = 0;
  int leftBoxes = 0;
  int rightBoxes = 0;
};
std::optional<TitleBar> TitleBarOf(const std::wstring& title);

// Where the window manager shows the window of this title on the screen, its frame included. Nothing
// when no such window shows.
std::optional<wxRect> FramedRectOf(const std::wstring& title);

}  // namespace gui_test
