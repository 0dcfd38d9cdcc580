#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>

struct _XDisplay;

// Sees, from an X connection of its own, the top-level windows the X server maps from the moment the
// object is made: the benchmark's way to tell when another process's main window is on the screen.
// Top-level windows are children of the root window as long as no window manager reparents them, as
// under Xvfb.
class WindowMapWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Connects to DISPLAY and asks for the root window's map events; they are queued from here on.
  WindowMapWatch();
  ~WindowMapWatch();
  WindowMapWatch(const WindowMapWatch&) = delete;
  WindowMapWatch& operator=(const WindowMapWatch&) = delete;

  bool connected() const { return m_display != nullptr; }

  // When the first top-level window of that process (its _NET_WM_PID, which the toolkit sets on every
  // top-level window) of at least the main window's size was mapped: the moment its map event was
  // read. Smaller windows of the process (a message box, a wait window) never count. Nothing when none
  // is mapped before the deadline.
  std::optional<Clock::time_point> AwaitMainWindow(pid_t pid, Clock::time_point deadline);

  // The smallest size taken for a main window.
  static constexpr int kMinimumWidth = 400;
  static constexpr int kMinimumHeight = 300;

 private:
  struct DisplayCloser {
    void operator()(_XDisplay* display) const;
  };

  std::unique_ptr<_XDisplay, DisplayCloser> m_display;
};
