// Input held back from a window, built with the undefined-behaviour sanitizer: the filter that holds it
// back meets every event of the program, of every class, and must look at each without a cast that
// does not fit its class.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/timer.h>

#include "tests/gui_support/scratch_window.h"
#include "ui/input_block.h"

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

}  // namespace
