// Input held back from a window, built with the undefined-behaviour sanitizer: the filter that holds it
// back meets every event of the program, of every class, and must look at each without a cast that
// does not fit its class.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/timer.h>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_manager.h"
#include "ui/input_block.h"

#include <gtk/gtk.h>
// Last: the X headers define macros that clash with names above.
#include <gdk/gdkx.h>

namespace {

TEST(InputBlockTest, HoldsBackPressesAndKeysAndLetsEveryOtherEventPass) {
  const gui_test::ScratchWindow window;
  wxButton* button = new wxButton(window.panel(), wxID_ANY, "button");
  int presses = 0;
  int keys = 0;
  int commands = 0;
  int idles = 0;
  int timers = 0;
  button->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { ++presses; });
  button->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++keys; });
  button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++commands; });
  button->Bind(wxEVT_IDLE, [&](wxIdleEvent&) { ++idles; });
  button->Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++timers; });
  wxTimer timer(button);  // an event object that is no window

  const auto sendEach = [&] {
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetEventObject(button);
    button->ProcessWindowEvent(press);
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetEventObject(button);
    button->ProcessWindowEvent(motion);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.SetEventObject(button);
    button->ProcessWindowEvent(key);
    wxCommandEvent command(wxEVT_BUTTON, button->GetId());
    command.SetEventObject(button);
    button->ProcessWindowEvent(command);
    wxIdleEvent idle;
    idle.SetEventObject(button);
    button->ProcessWindowEvent(idle);
    wxTimerEvent tick(timer);
    button->ProcessWindowEvent(tick);
  };
  {
    const ui::InputBlock block(window.frame());
    EXPECT_TRUE(ui::IsInputBlocked(button));
    sendEach();
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(idles, 1);
    EXPECT_EQ(timers, 1);
  }
  EXPECT_FALSE(ui::IsInputBlocked(button));
  sendEach();
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(keys, 1);
}

// The close box pressed while work goes on for the window: whether the window is disabled meanwhile or a
// close asked by the program itself, the close is held, not lost. The listener hears of it at once, and the
// window is asked to close again once its blocks have ended.
TEST(InputBlockTest, AHeldCloseIsHeardAtOnceAndAskedAgainOnceTheBlocksHaveEnded) {
  struct Case {
    const char* name;
    bool disabled;        // as while a wait window stands over it
    bool throughTheSystem; // the window manager's request, else the program's own Close()
  };
  for (const Case& c : {Case{"close box, window enabled", false, true}, Case{"close box, window disabled", true, true},
                        Case{"the program's own close", false, false}}) {
    SCOPED_TRACE(c.name);
    const gui_test::ScratchWindow window;
    int closes = 0;
    window.frame()->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
      ++closes;
      event.Veto();
    });
    int heard = 0;
    ui::SetHeldCloseListener([&](wxWindow& held) {
      EXPECT_EQ(&held, window.frame());
      ++heard;
    });
    {
      const ui::InputBlock block(window.frame());
      const ui::InputBlock nested(window.panel());
      if (c.disabled) window.frame()->Disable();
      if (c.throughTheSystem) {
        ASSERT_TRUE(gui_test::DeliverCloseRequest(GDK_WINDOW_XID(gtk_widget_get_window(window.frame()->GetHandle()))));
      } else {
        window.frame()->Close();
      }
      EXPECT_TRUE(gui_test::PumpUntil([&] { return heard > 0; })) << "the close was not heard";
      gui_test::PumpEvents(std::chrono::milliseconds(100));
      EXPECT_EQ(heard, 1);
      EXPECT_EQ(closes, 0) << "the close went on while the window is blocked";
      window.frame()->Enable();
    }
    EXPECT_TRUE(gui_test::PumpUntil([&] { return closes > 0; })) << "the held close was not asked again";
    gui_test::PumpEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(heard, 1);
    ui::SetHeldCloseListener({});
  }
}

}  // namespace
