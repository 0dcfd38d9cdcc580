#include "bench/gui/drawn_window_watch.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <thread>

// Last: the X headers define short macros (None, Status, ...) that other headers must not see.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>

namespace {

using Clock = DrawnWindowWatch::Clock;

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

struct XFreer {
  void operator()(unsigned char* data) const { XFree(data); }
};

// The process id the toolkit set on a top-level window; -1 when it has none (or the window is gone).
long WindowPid(Display* display, Window window) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* received = nullptr;
  const int status =
      XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &received);
  const std::unique_ptr<unsigned char, XFreer> data(received);
  if (status != Success || !data || format != 32 || count != 1) return -1;
  return *reinterpret_cast<const long*>(data.get());
}

bool IsMainWindowSize(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.width >= DrawnWindowWatch::kMinimumWidth &&
         attributes.height >= DrawnWindowWatch::kMinimumHeight;
}

// Waits until the connection has events to read, at most until the deadline; false when it passed.
bool AwaitEvents(Display* display, Clock::time_point deadline) {
  if (XPending(display) > 0) return true;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return false;
  pollfd connection{.fd = ConnectionNumber(display), .events = POLLIN, .revents = 0};
  poll(&connection, 1, static_cast<int>(left.count()));
  return true;
}

// A window not yet drawn shows one colour all over (what the X server fills a new window with); only the
// rows taken count.
bool OneColour(const std::vector<std::string>& rows, const std::vector<bool>& taken) {
  std::optional<std::string_view> colour;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    if (!taken[y]) continue;
    const std::string& row = rows[y];
    for (std::size_t x = 0; x + 4 <= row.size(); x += 4) {
      const std::string_view pixel(row.data() + x, 4);
      if (!colour) colour = pixel;
      if (pixel != *colour) return false;
    }
  }
  return true;
}

bool OneColour(const std::vector<std::string>& rows) { return OneColour(rows, std::vector<bool>(rows.size(), true)); }

// The compared rows of a frame of the look's size that differ from the look's.
std::vector<int> DifferingRows(const DrawnWindowWatch::Look& look, const std::vector<std::string>& rows) {
  std::vector<int> differing;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    if (look.compared[y] && rows[y] != look.rows[y]) differing.push_back(static_cast<int>(y));
  }
  return differing;
}

bool SameSize(const DrawnWindowWatch::Look& look, const std::vector<std::string>& rows, int width, int height) {
  return width == look.width && height == look.height && rows.size() == look.rows.size();
}

bool Shows(const DrawnWindowWatch::Look& look, const std::vector<std::string>& rows, int width, int height) {
  return SameSize(look, rows, width, height) && DifferingRows(look, rows).empty();
}

// How a frame that did not show the look differed from it.
std::string Difference(const DrawnWindowWatch::Look& look, const std::vector<std::string>& rows, int width,
                       int height) {
  if (rows.empty()) return "the window could not be read";
  if (!SameSize(look, rows, width, height)) {
    return "the window was " + std::to_string(width) + "x" + std::to_string(height) + ", its look " +
           std::to_string(look.width) + "x" + std::to_string(look.height);
  }
  const std::vector<int> differing = DifferingRows(look, rows);
  if (differing.empty()) return "it showed the look";
  return std::to_string(differing.size()) + " of the " + std::to_string(look.ComparedRows()) +
         " rows compared differed from the look, the first at y " + std::to_string(differing.front()) +
         (OneColour(rows) ? " (the window of one colour all over)" : "");
}

// Every row compared but the news line's, with a row either side of it for the rounding of the layout's
// units to pixels.
std::vector<bool> ComparedRows(int height, const std::optional<DrawnWindowWatch::NewsLine>& newsLine) {
  std::vector<bool> compared(static_cast<std::size_t>(height), true);
  if (!newsLine) return compared;
  const int top = std::max(0, static_cast<int>(newsLine->top * height) - 1);
  const int bottom = std::min(height, static_cast<int>(newsLine->bottom * height) + 2);
  for (int y = top; y < bottom; ++y) compared[static_cast<std::size_t>(y)] = false;
  return compared;
}

}  // namespace

// An image of a window's size in memory shared with the X server, which writes a window's pixels
// straight into it: a read costs the server a copy, not a reply of a megabyte through the connection,
// and takes less of the server's time from the program it watches.
class DrawnWindowWatch::SharedImage {
 public:
  SharedImage(Display* display, Window window, int width, int height) : m_display(display) {
    XWindowAttributes attributes{};
    if (!XShmQueryExtension(display) || !XGetWindowAttributes(display, window, &attributes)) return;
    m_image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                              &m_segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!m_image) return;
    const std::size_t bytes = static_cast<std::size_t>(m_image->bytes_per_line) * static_cast<std::size_t>(height);
    m_segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (m_segment.shmid < 0) return;
    m_segment.shmaddr = m_image->data = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
    m_segment.readOnly = False;
    const IgnoredErrors ignored(display);
    m_attached = m_segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &m_segment);
    XSync(display, False);
    // Gone once both sides have let go of it.
    shmctl(m_segment.shmid, IPC_RMID, nullptr);
  }
  ~SharedImage() {
    if (m_attached) XShmDetach(m_display, &m_segment);
    if (m_segment.shmaddr && m_segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(m_segment.shmaddr);
    if (m_image) {
      m_image->data = nullptr;  // the segment's, not Xlib's to free
      XDestroyImage(m_image);
    }
  }
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  int width() const { return m_image ? m_image->width : 0; }
  int height() const { return m_image ? m_image->height : 0; }

  // The window's pixels now; nothing when they cannot be read this way (no shared memory with the
  // server).
  const XImage* Read(Window window) {
    if (!m_attached) return nullptr;
    const IgnoredErrors ignored(m_display);
    return XShmGetImage(m_display, window, m_image, 0, 0, AllPlanes) ? m_image : nullptr;
  }

 private:
  Display* m_display;
  XImage* m_image = nullptr;
  XShmSegmentInfo m_segment{};
  bool m_attached = false;
};

int DrawnWindowWatch::Look::ComparedRows() const { return static_cast<int>(std::ranges::count(compared, true)); }

// An event each time the window's changed area goes from empty to not empty: the area is emptied as the
// events are taken, before the pixels are read, so that no later change goes unreported.
DrawnWindowWatch::DamageObject::DamageObject(Display* display, unsigned long window)
    : m_display(display), m_id(XDamageCreate(display, window, XDamageReportNonEmpty)) {}

DrawnWindowWatch::DamageObject::~DamageObject() {
  const IgnoredErrors ignored(m_display);  // gone with its window, if that went first
  XDamageDestroy(m_display, m_id);
}

void DrawnWindowWatch::DisplayCloser::operator()(_XDisplay* display) const { XCloseDisplay(display); }

DrawnWindowWatch::DrawnWindowWatch() : m_display(XOpenDisplay(nullptr)) {
  if (!m_display) {
    m_failure = "no X display to watch";
    return;
  }
  int errorBase = 0;
  if (!XDamageQueryExtension(m_display.get(), &m_damageEventBase, &errorBase)) {
    m_failure = "the X server has no damage extension";
    return;
  }
  XSelectInput(m_display.get(), DefaultRootWindow(m_display.get()), SubstructureNotifyMask);
  XSync(m_display.get(), False);
}

DrawnWindowWatch::~DrawnWindowWatch() {
  if (m_display) StopFollowing();
}

std::optional<Clock::time_point> DrawnWindowWatch::AwaitMainWindow(pid_t pid, Clock::time_point deadline) {
  Display* display = m_display.get();
  if (!m_failure.empty()) return std::nullopt;
  while (AwaitEvents(display, deadline)) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify || event.xmap.override_redirect) continue;
      const Clock::time_point mapped = Clock::now();
      const IgnoredErrors ignored(display);
      if (WindowPid(display, event.xmap.window) != pid || !IsMainWindowSize(display, event.xmap.window)) continue;
      StopFollowing();
      m_window = event.xmap.window;
      m_damage.emplace(display, m_window);
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, m_window, &attributes)) {
        m_shared = std::make_unique<SharedImage>(display, m_window, attributes.width, attributes.height);
      }
      return mapped;
    }
  }
  return std::nullopt;
}

std::optional<DrawnWindowWatch::Drawn> DrawnWindowWatch::AwaitLook(const Look& look, Clock::time_point deadline) {
  m_lastFrame = "no frame was read";
  if (!m_window) return std::nullopt;
  Display* display = m_display.get();
  int framesBefore = 0;
  int blankFramesNotBackground = 0;
  // At once too: the window may have drawn before its changes were followed.
  bool changed = true;
  // When the watch last saw a change reported; a read after it shows every change before it.
  Clock::time_point lastChange = Clock::now();
  for (;;) {
    if (changed) {
      int width = 0;
      int height = 0;
      const std::vector<std::string> rows = ReadRows(width, height);
      // The read is a round trip: a change the X server reported while it answered came before the
      // answer, and the pixels read may hold it. Such a frame is dated to the read's end, not to the
      // earlier change that woke the watch; and the window is read again at once.
      changed = TakeDamage();
      if (changed) lastChange = Clock::now();
      if (Shows(look, rows, width, height)) {
        StopFollowing();
        return Drawn{.at = lastChange, .framesBefore = framesBefore, .blankFramesNotBackground = blankFramesNotBackground};
      }
      m_lastFrame = Difference(look, rows, width, height);
      // A frame that shows something other than the look and than an undrawn window showed part of it; an
      // undrawn window shows its background, or a colour it never has.
      if (const std::optional<Colour> sole = SoleColour(rows)) {
        if (look.background && *sole != *look.background) ++blankFramesNotBackground;
      } else if (!rows.empty()) {
        ++framesBefore;
      }
      if (changed) continue;
    }
    if (!AwaitEvents(display, deadline)) return std::nullopt;
    changed = TakeDamage();
    lastChange = Clock::now();
  }
}

std::optional<DrawnWindowWatch::Look> DrawnWindowWatch::LearnLook(const Learning& learning, std::string& failure) {
  if (!m_window) {
    failure = "no window followed";
    return std::nullopt;
  }
  std::this_thread::sleep_for(learning.settle);
  const Clock::time_point end = Clock::now() + learning.limit;
  Look earlier;
  earlier.rows = ReadRows(earlier.width, earlier.height);
  earlier.compared = ComparedRows(earlier.height, learning.newsLine);
  for (;;) {
    std::this_thread::sleep_for(learning.gap);
    Look later;
    later.rows = ReadRows(later.width, later.height);
    if (earlier.rows.empty() || later.rows.empty() || !SameSize(earlier, later.rows, later.width, later.height)) {
      failure = "its main window could not be read, or changed its size, while it settled";
      return std::nullopt;
    }
    later.compared = earlier.compared;
    const std::vector<int> differing = DifferingRows(earlier, later.rows);
    if (differing.empty() && !OneColour(later.rows, later.compared)) {
      TakeDamage();  // what queued meanwhile
      return later;
    }
    if (Clock::now() >= end) {
      failure = "it did not settle within " + std::to_string(learning.limit.count()) + " ms: " +
                (differing.empty() ? "every row compared showed one colour"
                                   : std::to_string(differing.size()) + " of the " +
                                         std::to_string(earlier.ComparedRows()) + " rows compared, the first at y " +
                                         std::to_string(differing.front()) + ", differed between the last two reads " +
                                         std::to_string(learning.gap.count()) + " ms apart");
      return std::nullopt;
    }
    earlier = std::move(later);
  }
}

std::vector<std::string> DrawnWindowWatch::ReadRows(int& width, int& height) {
  Display* display = m_display.get();
  XWindowAttributes attributes{};
  {
    const IgnoredErrors ignored(display);
    if (!XGetWindowAttributes(display, m_window, &attributes) || attributes.map_state != IsViewable) return {};
  }
  if (!m_shared || m_shared->width() != attributes.width || m_shared->height() != attributes.height) {
    m_shared = std::make_unique<SharedImage>(display, m_window, attributes.width, attributes.height);
  }
  const XImage* image = m_shared->Read(m_window);
  // Through the connection where the server shares no memory with the watch.
  const auto destroy = [](XImage* copy) { XDestroyImage(copy); };
  std::unique_ptr<XImage, decltype(destroy)> copied(nullptr, destroy);
  if (!image) {
    const IgnoredErrors ignored(display);
    copied.reset(XGetImage(display, m_window, 0, 0, static_cast<unsigned>(attributes.width),
                           static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
    image = copied.get();
  }
  if (!image) return {};
  m_redMask = image->red_mask;
  m_greenMask = image->green_mask;
  m_blueMask = image->blue_mask;
  width = attributes.width;
  height = attributes.height;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(image->bits_per_pixel) / 8;
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    rows.emplace_back(image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line, rowBytes);
  }
  return rows;
}

std::optional<DrawnWindowWatch::Colour> DrawnWindowWatch::SoleColour(const std::vector<std::string>& rows) const {
  if (rows.empty() || rows.front().size() < 4 || !OneColour(rows)) return std::nullopt;
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, rows.front().data(), sizeof pixel);
  // A channel as its mask keeps it, scaled to eight bits.
  const auto channel = [pixel](unsigned long mask) {
    if (mask == 0) return std::uint8_t{0};
    const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
    return static_cast<std::uint8_t>(value * 255 / (mask >> std::countr_zero(mask)));
  };
  return Colour{.red = channel(m_redMask), .green = channel(m_greenMask), .blue = channel(m_blueMask)};
}

bool DrawnWindowWatch::TakeDamage() {
  Display* display = m_display.get();
  bool damaged = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != m_damageEventBase + XDamageNotify) continue;
    damaged = damaged || (m_damage && reinterpret_cast<const XDamageNotifyEvent&>(event).damage == m_damage->id());
  }
  if (damaged) {
    const IgnoredErrors ignored(display);
    XDamageSubtract(display, m_damage->id(), 0, 0);
  }
  return damaged;
}

void DrawnWindowWatch::StopFollowing() {
  m_shared.reset();
  m_damage.reset();
  m_window = 0;
}
