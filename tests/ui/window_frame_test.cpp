// A popup's frame is what its template says, as the window manager reads it from the X server: a
// fixed-size dialog offers no maximise or minimise box and cannot be resized; the main window keeps its
// minimise box; a popup belongs to the main window and stands centred on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "res/dialog_template.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/scratch_window.h"
#include "ui/dialog.h"

// Last: the X headers define short macros (None, Status, ...) that other headers must not see.
#include "tests/gui_support/display_connection.h"  // Xlib first, as Xutil needs it
#include <X11/Xutil.h>

namespace {

// The Motif hints every window manager reads: which functions and decorations a window offers.
constexpr long kMwmHintsFunctions = 1L << 0;
constexpr long kMwmFuncAll = 1L << 0;
constexpr long kMwmFuncResize = 1L << 1;
constexpr long kMwmFuncMinimize = 1L << 3;
constexpr long kMwmFuncMaximize = 1L << 4;

// What the X server holds about the top-level window of a title.
class XFrame {
 public:
  explicit XFrame(const std::string& title) : m_display(gui_test::OpenDisplay()) {
    if (m_display) m_window = Find(DefaultRootWindow(m_display.get()), title);
  }

  bool Found() const { return m_window != 0; }

  // The functions offered to the user; nullopt when the window sets no Motif hints (all are offered).
  std::optional<long> Functions() const {
    const Atom hintsAtom = XInternAtom(m_display.get(), "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display.get(), m_window, hintsAtom, 0, 5, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success || !data) {
      return std::nullopt;
    }
    const std::unique_ptr<unsigned char, int (*)(void*)> hold(data, XFree);
    const long* hints = reinterpret_cast<const long*>(data);
    if (count < 2 || !(hints[0] & kMwmHintsFunctions)) return std::nullopt;
    // "All" turns the listed functions into the ones taken away.
    return (hints[1] & kMwmFuncAll) ? ~hints[1] : hints[1];
  }

  // Whether the smallest and largest sizes are set and equal (the window has one size).
  bool HasOneSize() const {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(m_display.get(), m_window, &hints, &supplied)) return false;
    return (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width &&
           hints.min_height == hints.max_height;
  }

 private:
  Window Find(Window parent, const std::string& title) const {
    char* name = nullptr;
    if (XFetchName(m_display.get(), parent, &name) && name) {
      const bool same = title == name;
      XFree(name);
      if (same) return parent;
    }
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_display.get(), parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = Find(children[i], title);
    if (children) XFree(children);
    return found;
  }

  gui_test::DisplayPtr m_display;
  Window m_window = 0;
};

struct FrameCase {
  const char* name;
  std::uint32_t style;
  bool minimise;
  bool resizable;
};

const FrameCase kFrames[] = {
    {"popup", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, false, false},
    {"main_window", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT, true, false},
    {"sizing_border", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, false, true},
};

class WindowFrameTest : public testing::TestWithParam<FrameCase> {
 protected:
  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow, wxSize(700, 500)};
};

TEST_P(WindowFrameTest, TheFrameIsWhatTheTemplateSays) {
  const FrameCase& c = GetParam();
  const std::wstring title = L"frame " + std::wstring(c.name, c.name + std::strlen(c.name));
  const res::DialogTemplate dialogTemplate{.id = 9001, .style = c.style, .cx = 120, .cy = 60, .caption = title.c_str()};
  CPopupDialog popup(dialogTemplate);
  ASSERT_TRUE(popup.Create());
  gui_test::PumpEvents();
  wxWindow* window = popup.GetWindow();

  EXPECT_EQ(window->GetParent(), main.frame());
  const wxPoint centre = window->GetScreenRect().GetPosition() + window->GetSize() / 2;
  const wxPoint mainCentre = main.frame()->GetScreenRect().GetPosition() + main.frame()->GetSize() / 2;
  EXPECT_LE(std::abs(centre.x - mainCentre.x), 2);
  EXPECT_LE(std::abs(centre.y - mainCentre.y), 2);

  EXPECT_FALSE(window->HasFlag(wxMAXIMIZE_BOX));
  EXPECT_EQ(window->HasFlag(wxMINIMIZE_BOX), c.minimise);
  EXPECT_EQ(window->HasFlag(wxRESIZE_BORDER), c.resizable);

  const XFrame frame(wxString(title).ToStdString());
  ASSERT_TRUE(frame.Found());
  const std::optional<long> functions = frame.Functions();
  ASSERT_TRUE(functions.has_value());
  EXPECT_FALSE(*functions & kMwmFuncMaximize);
  EXPECT_EQ(bool(*functions & kMwmFuncMinimize), c.minimise);
  EXPECT_EQ(bool(*functions & kMwmFuncResize), c.resizable);
  EXPECT_EQ(frame.HasOneSize(), !c.resizable);
  popup.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Templates, WindowFrameTest, testing::ValuesIn(kFrames),
                         [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace
