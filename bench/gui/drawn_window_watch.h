#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

// Sees, from an X connection of its own, another process's main window come on the screen as the holder
// sees it: when the X server maps it, and when the window first shows its content whole. The second is
// told by the window's pixels: after every change the X server reports in the window (its damage
// events), they are read back and set against the look the window settles to, so that a frame that
// shows part of the content (the window still black, or its tree without its expand buttons) is not
// taken for it. Top-level windows are children of the root window as long as no window manager
// reparents them, as under Xvfb.
class DrawnWindowWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // What a main window shows once it has settled: its pixels, row by row, and the rows that are
  // compared, those that stayed the same while it idled (a scrolling line's rows change and are not).
  struct Look {
    int width = 0;
    int height = 0;
    std::vector<std::string> rows;
    std::vector<bool> compared;
    int ComparedRows() const;
  };

  // When a window first showed its look, and how many frames showed something else before it.
  struct Drawn {
    Clock::time_point at;
    int framesBefore = 0;
  };

  // Connects to DISPLAY and asks for the root window's map events; they are queued from here on.
  DrawnWindowWatch();
  ~DrawnWindowWatch();
  DrawnWindowWatch(const DrawnWindowWatch&) = delete;
  DrawnWindowWatch& operator=(const DrawnWindowWatch&) = delete;

  // Empty when the watch can work; else why not (no display, no damage extension).
  const std::string& failure() const { return m_failure; }

  // When the first top-level window of that process (its _NET_WM_PID, which the toolkit sets on every
  // top-level window) of at least the main window's size was mapped: the moment its map event was read.
  // From then on the watch follows that window's changes. Smaller windows of the process (a message
  // box, a wait window) never count. Nothing when none is mapped before the deadline.
  std::optional<Clock::time_point> AwaitMainWindow(pid_t pid, Clock::time_point deadline);

  // After AwaitMainWindow: the first moment the window showed the look (the damage event after which its
  // pixels were found to match, read at once); nothing when it does not before the deadline.
  std::optional<Drawn> AwaitLook(const Look& look, Clock::time_point deadline);

  // After AwaitMainWindow: the window's look, once it has been left to settle; its pixels read several
  // times over `span`, the rows that changed meanwhile left out of the comparison. Nothing when the
  // window cannot be read or changes its size.
  std::optional<Look> LearnLook(std::chrono::milliseconds settle, std::chrono::milliseconds span);

  // The smallest size taken for a main window.
  static constexpr int kMinimumWidth = 400;
  static constexpr int kMinimumHeight = 300;

 private:
  struct DisplayCloser {
    void operator()(_XDisplay* display) const;
  };
  class SharedImage;

  // The window's pixels now, row by row; empty when they cannot be read.
  std::vector<std::string> ReadRows(int& width, int& height);
  // Reads the events queued, taking the followed window's damage; true when it reported any.
  bool TakeDamage();
  void StopFollowing();

  std::unique_ptr<_XDisplay, DisplayCloser> m_display;
  std::unique_ptr<SharedImage> m_shared;  // of the followed window's size, once read
  std::string m_failure;
  int m_damageEventBase = 0;
  unsigned long m_window = 0;  // the followed window; 0: none
  unsigned long m_damage = 0;  // its damage object
};
