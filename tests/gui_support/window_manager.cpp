#include "tests/gui_support/window_manager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/text_convert.h"
#include "tests/gui_support/event_pump.h"

// Last: the X headers define short macros (None, Status, ...) that other headers must not see.
#include <X11/Xatom.h>
#include <gdk/gdkx.h>

#include "tests/gui_support/display_connection.h"

namespace gui_test {
namespace {

// A property of a window as a list of 32-bit items (windows, atoms); empty when it is not set.
std::vector<unsigned long> ListProperty(Display* display, Window window, const char* name, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actualType,
                         &format, &count, &left, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

std::wstring TitleOf(Display* display, Window window) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  std::wstring title;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(display, "UTF8_STRING", False), &actualType, &format, &count, &left,
                         &data) == Success &&
      data != nullptr && format == 8) {
    title = Utf8ToWide(std::string(reinterpret_cast<const char*>(data), count));
  }
  if (data != nullptr) XFree(data);
  return title;
}

bool IsOnScreen(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// The managed client windows, lowest first.
std::vector<Window> StackedClients(Display* display) {
  std::vector<Window> windows;
  for (const unsigned long window : ListProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING",
                                                 XA_WINDOW)) {
    windows.push_back(static_cast<Window>(window));
  }
  return windows;
}

std::optional<Window> ShownWindowTitled(Display* display, const std::wstring& title) {
  for (const Window window : StackedClients(display)) {
    if (IsOnScreen(display, window) && TitleOf(display, window) == title) return window;
  }
  return std::nullopt;
}

std::vector<std::string> AllowedActionsOf(Display* display, Window window) {
  std::vector<std::string> names;
  for (const unsigned long atom : ListProperty(display, window, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM)) {
    if (char* name = XGetAtomName(display, static_cast<Atom>(atom))) {
      names.emplace_back(name);
      XFree(name);
    }
  }
  return names;
}

// Whether a window manager holds the screen: it owns the screen's manager selection from the moment it
// redirects the windows' mapping to itself until the server has closed its connection. (Properties it
// sets on the root window outlive it, so they do not tell.)
bool WindowManagerRuns(Display* display) {
  return XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) != None;
}

// Waits until the window manager answers a request of ours: it sets the frame-extents property of an
// unmapped window of our own that asks for it, in the order it reads its events, so that its answer
// comes once it has handled every event the X server had sent it before. The request goes again now and
// then while no answer has come: one that reached a manager still starting up can stay unhandled until
// another event wakes it. False when no answer comes within the condition limit.
bool AwaitWindowManagerAnswer(Display* d) {
  const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  const Window probe = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                     CWEventMask, &attributes);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = probe;
  request.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  constexpr int kRoundsBetweenRequests = 25;
  int round = 0;
  const bool answered = PumpUntil([&] {
    if (round++ % kRoundsBetweenRequests == 0) {
      XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
      XFlush(d);
    }
    XEvent event{};
    while (XCheckTypedWindowEvent(d, probe, PropertyNotify, &event)) {
      if (event.xproperty.atom == extents) return true;
    }
    return false;
  });
  XDestroyWindow(d, probe);
  return answered;
}

}  // namespace

WindowManager::WindowManager() {
  const DisplayPtr display = OpenDisplay();
  if (!display) {
    ADD_FAILURE() << "the test's display cannot be opened for the window manager";
    return;
  }
  const pid_t parent = getpid();
  m_pid = fork();
  if (m_pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (m_pid < 0) {
    ADD_FAILURE() << "the window manager could not be started";
    return;
  }
  const bool took = PumpUntil([&display] { return WindowManagerRuns(display.get()); });
  if (!took) {
    ADD_FAILURE() << "openbox did not take the display within " << kConditionLimit.count()
                  << " s (is it installed? scripts/install-deps installs it)";
    return;
  }
  // It takes the display first and handles events only once it has started up: a window mapped meanwhile
  // (the test's first window, on a busy machine) waited for the manager's next event to show.
  if (!AwaitWindowManagerAnswer(display.get())) {
    ADD_FAILURE() << "openbox took the display but answered nothing within " << kConditionLimit.count() << " s";
  }
}

WindowManager::~WindowManager() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGCONT);  // a manager held still takes no other signal
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
  // Until the server has let go of the dead manager, it still sends the map requests of new windows
  // there, and those windows never show.
  const DisplayPtr display = OpenDisplay();
  if (display && !PumpUntil([&display] { return !WindowManagerRuns(display.get()); })) {
    ADD_FAILURE() << "the display did not let go of the window manager within " << kConditionLimit.count() << " s";
  }
}

WindowManager::Held::Held(const WindowManager& manager) : m_pid(manager.m_pid) {
  if (m_pid > 0) kill(m_pid, SIGSTOP);
}

WindowManager::Held::~Held() {
  if (m_pid > 0) kill(m_pid, SIGCONT);
}

std::vector<std::wstring> ShownWindowsBottomToTop() {
  const DisplayPtr display = OpenDisplay();
  std::vector<std::wstring> titles;
  if (!display) return titles;
  for (const Window window : StackedClients(display.get())) {
    if (IsOnScreen(display.get(), window)) titles.push_back(TitleOf(display.get(), window));
  }
  return titles;
}

bool SyncWithWindowManager() {
  const DisplayPtr display = OpenDisplay();
  return display && AwaitWindowManagerAnswer(display.get());
}

bool IsShownAbove(const std::wstring& upper, const std::wstring& lower) {
  const std::vector<std::wstring> shown = ShownWindowsBottomToTop();
  const auto upperAt = std::find(shown.begin(), shown.end(), upper);
  const auto lowerAt = std::find(shown.begin(), shown.end(), lower);
  return upperAt != shown.end() && lowerAt != shown.end() && upperAt > lowerAt;
}

std::vector<std::string> AllowedActions(const std::wstring& title) {
  const DisplayPtr display = OpenDisplay();
  if (!display) return {};
  const std::optional<Window> window = ShownWindowTitled(display.get(), title);
  return window ? AllowedActionsOf(display.get(), *window) : std::vector<std::string>{};
}

bool CloseThroughWindowManager(const std::wstring& title) {
  const DisplayPtr display = OpenDisplay();
  if (!display) return false;
  const std::optional<Window> window = ShownWindowTitled(display.get(), title);
  if (!window) return false;
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = *window;
  close.xclient.message_type = XInternAtom(display.get(), "_NET_CLOSE_WINDOW", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = CurrentTime;
  close.xclient.data.l[1] = 2;  // asked by the user, through a pager or the like
  XSendEvent(display.get(), DefaultRootWindow(display.get()), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &close);
  XFlush(display.get());
  return true;
}

bool LeaveFocusWithWindowManager() {
  const DisplayPtr display = OpenDisplay();
  if (!display) return false;
  Display* d = display.get();
  const std::vector<unsigned long> own =
      ListProperty(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (own.empty()) return false;
  XSetInputFocus(d, static_cast<Window>(own.front()), RevertToPointerRoot, CurrentTime);
  XSync(d, False);
  return true;
}

bool ClickOnFrame(const std::wstring& title, FramePart part) {
  const std::optional<TitleBar> bar = TitleBarOf(title);
  const std::optional<wxRect> frame = FramedRectOf(title);
  if (!bar || !frame) return false;
  // The boxes are squares as high as the bar, the close box the rightmost.
  const int y = frame->GetTop() + bar->height / 2;
  const int x =
      part == FramePart::CloseBox ? frame->GetRight() - bar->height / 2 : frame->GetLeft() + frame->GetWidth() / 2;
  wxUIActionSimulator mouse;
  mouse.MouseMove(x, y);
  mouse.MouseClick();
  return SyncWithWindowManager();
}

bool IsShownByServer(wxWindow& window) {
  GdkWindow* native = gtk_widget_get_window(wxGetTopLevelParent(&window)->GetHandle());
  if (!native) return false;
  const DisplayPtr display = OpenDisplay();
  return display && IsOnScreen(display.get(), GDK_WINDOW_XID(native));
}

bool DeliverCloseRequest(unsigned long window) {
  const DisplayPtr display = OpenDisplay();
  if (!display) return false;
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(display.get(), window, False, NoEventMask, &close);
  XFlush(display.get());
  return true;
}

bool OffersMinimiseOrMaximise(const std::wstring& title) {
  for (const std::string& action : AllowedActions(title)) {
    if (action == "_NET_WM_ACTION_MINIMIZE" || action == "_NET_WM_ACTION_MAXIMIZE_HORZ" ||
        action == "_NET_WM_ACTION_MAXIMIZE_VERT") {
      return true;
    }
  }
  return false;
}

std::optional<TitleBar> TitleBarOf(const std::wstring& title) {
  const DisplayPtr display = OpenDisplay();
  if (!display) return std::nullopt;
  const std::optional<Window> window = ShownWindowTitled(display.get(), title);
  if (!window) return std::nullopt;
  // Left, right, top, bottom.
  const std::vector<unsigned long> extents = ListProperty(display.get(), *window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  XWindowAttributes attributes{};
  if (extents.size() != 4 || XGetWindowAttributes(display.get(), *window, &attributes) == 0) return std::nullopt;
  TitleBar bar{.frameWidth = attributes.width + static_cast<int>(extents[0] + extents[1]),
               .height = static_cast<int>(extents[2]),
               .leftBoxes = 1};
  const std::vector<std::string> actions = AllowedActionsOf(display.get(), *window);
  const auto offers = [&actions](const char* action) { return std::ranges::find(actions, action) != actions.end(); };
  bar.rightBoxes = offers("_NET_WM_ACTION_CLOSE") + offers("_NET_WM_ACTION_MINIMIZE") +
               (offers("_NET_WM_ACTION_MAXIMIZE_HORZ") || offers("_NET_WM_ACTION_MAXIMIZE_VERT"));
  return bar;
}

std::optional<wxRect> FramedRectOf(const std::wstring& title) {
  const DisplayPtr display = OpenDisplay();
  if (!display) return std::nullopt;
  Display* d = display.get();
  const std::optional<Window> window = ShownWindowTitled(d, title);
  if (!window) return std::nullopt;
  // Left, right, top, bottom.
  const std::vector<unsigned long> extents = ListProperty(d, *window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  XWindowAttributes attributes{};
  int x = 0;
  int y = 0;
  Window child = None;
  if (extents.size() != 4 || XGetWindowAttributes(d, *window, &attributes) == 0 ||
      !XTranslateCoordinates(d, *window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) {
    return std::nullopt;
  }
  return wxRect(x - static_cast<int>(extents[0]), y - static_cast<int>(extents[2]),
                attributes.width + static_cast<int>(extents[0] + extents[1]),
                attributes.height + static_cast<int>(extents[2] + extents[3]));
}

}  // namespace gui_test
