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

  struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Colour&) const = default;
  };

  // What a main window shows once it has settled: its pixels, row by row, and the rows that are
  // compared: every row but its news line's, if it has one. And its own background's colour, if known:
  // a frame of that colour all over is the window not drawn yet but given its background, as a bare
  // frame comes on the screen; a frame of one other colour all over (the X server's black, where the
  // window has no background of its own) is a window the holder sees blank in a colour it never has.
  struct Look {
    int width = 0;
    int height = 0;
    std::vector<std::string> rows;
    std::vector<bool> compared;
    std::optional<Colour> background;
    int ComparedRows() const;
  };

  // When a window first showed its look; how many frames showed part of it before (not one colour all
  // over), and how many showed it in one colour all over that is not its background.
  struct Drawn {
    Clock::time_point at;
    int framesBefore = 0;
    int blankFramesNotBackground = 0;
  };

  // Where a window's news line lies, across its whole width: from and to which share of the window's
  // height (its place in the window's layout, which scales with the layout's font as the height does).
  struct NewsLine {
    double top = 0;
    double bottom = 0;
  };

  // How the look is learned: the window left to settle, then read again and again until two reads a gap
  // apart agree on every row but its news line's (if it has one), at most until the limit.
  struct Learning {
    std::chrono::milliseconds settle;
    std::chrono::milliseconds gap;
    std::chrono::milliseconds limit;
    std::optional<NewsLine> newsLine;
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

  // After AwaitMainWindow: the first moment the window showed the look (when the watch saw the last
  // change the X server reported before the read that matched); nothing when it does not before the
  // deadline, and then lastFrame() says how the last frame read differed.
  std::optional<Drawn> AwaitLook(const Look& look, Clock::time_point deadline);
  const std::string& lastFrame() const { return m_lastFrame; }

  // After AwaitMainWindow: the window's look, once it has settled. Nothing, and why, when the window
  // cannot be read, changes its size, or does not settle within the limit: no two reads a gap apart
  // agree on every row but the news line's, or those rows show one colour all over (the window not
  // drawn).
  std::optional<Look> LearnLook(const Learning& learning, std::string& failure);

  // The smallest size taken for a main window.
  static constexpr int kMinimumWidth = 400;
  static constexpr int kMinimumHeight = 300;

 private:
  struct DisplayCloser {
    void operator()(_XDisplay* display) const;
  };
  class SharedImage;
  // The X server's damage object on the followed window, destroyed with it.
  class DamageObject {
   public:
    DamageObject(_XDisplay* display, unsigned long window);
    ~DamageObject();
    DamageObject(const DamageObject&) = delete;
    DamageObject& operator=(const DamageObject&) = delete;
    unsigned long id() const { return m_id; }

   private:
    _XDisplay* m_display;
    unsigned long m_id;
  };

  // The window's pixels now, row by row; empty when they cannot be read.
  std::vector<std::string> ReadRows(int& width, int& height);
  // The colour of a frame of one colour all over, as read; nothing when it shows more than one (or none).
  std::optional<Colour> SoleColour(const std::vector<std::string>& rows) const;
  // Reads the events queued, taking the followed window's damage; true when it reported any.
  bool TakeDamage();
  void StopFollowing();

  std::unique_ptr<_XDisplay, DisplayCloser> m_display;
  std::unique_ptr<SharedImage> m_shared;  // of the followed window's size, once read
  std::string m_failure;
  std::string m_lastFrame;
  int m_damageEventBase = 0;
  // Where a pixel read keeps its colours (the visual's masks), from the last read.
  unsigned long m_redMask = 0;
  unsigned long m_greenMask = 0;
  unsigned long m_blueMask = 0;
  unsigned long m_window = 0;  // the followed window; 0: none
  std::optional<DamageObject> m_damage;  // on the followed window
};
