#include "bench/gui/window_map_watch.h"

#include <poll.h>

// Last: the X headers define short macros (None, Status, ...) that other headers must not see.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A window mapped a moment ago may be gone by the time it is asked about: such errors are expected
// while the watch asks, and must not end the benchmark (Xlib's default handler exits).
int IgnoreError(Display*, XErrorEvent*) { return 0; }

class IgnoredErrors {
 public:
  explicit IgnoredErrors(Display* display) : m_display(display), m_previous(XSetErrorHandler(IgnoreError)) {}
  ~IgnoredErrors() {
    XSync(m_display, False);
    XSetErrorHandler(m_previous);
  }
  IgnoredErrors(const IgnoredErrors&) = delete;
  IgnoredErrors& operator=(const IgnoredErrors&) = delete;

 private:
  Display* m_display;
  XErrorHandler m_previous;
};

// The process id the toolkit set on a top-level window; -1 when it has none (or the window is gone).
long WindowPid(Display* display, Window window) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 32 && count == 1) {
    pid = *reinterpret_cast<const long*>(data);
  }
  if (data) XFree(data);
  return pid;
}

bool IsMainWindowSize(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.width >= WindowMapWatch::kMinimumWidth &&
         attributes.height >= WindowMapWatch::kMinimumHeight;
}

}  // namespace

void WindowMapWatch::DisplayCloser::operator()(_XDisplay* display) const { XCloseDisplay(display); }

WindowMapWatch::WindowMapWatch() : m_display(XOpenDisplay(nullptr)) {
  if (!m_display) return;
  XSelectInput(m_display.get(), DefaultRootWindow(m_display.get()), SubstructureNotifyMask);
  XSync(m_display.get(), False);
}

WindowMapWatch::~WindowMapWatch() = default;

std::optional<WindowMapWatch::Clock::time_point> WindowMapWatch::AwaitMainWindow(pid_t pid,
                                                                                 Clock::time_point deadline) {
  Display* display = m_display.get();
  if (!display) return std::nullopt;
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify || event.xmap.override_redirect) continue;
      const Clock::time_point mapped = Clock::now();
      const IgnoredErrors ignored(display);
      if (WindowPid(display, event.xmap.window) == pid && IsMainWindowSize(display, event.xmap.window)) return mapped;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd connection{.fd = ConnectionNumber(display), .events = POLLIN, .revents = 0};
    poll(&connection, 1, static_cast<int>(left.count()));
  }
}
