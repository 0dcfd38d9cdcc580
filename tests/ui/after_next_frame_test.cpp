#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <string>
#include <vector>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/scratch_window.h"
#include "ui/after_next_frame.h"

namespace {

// A step waits for the frame that draws what was changed before it, and runs on a later turn, apart
// from that frame; a frame comes even when nothing was changed.
TEST(AfterNextFrameTest, AStepRunsOnATurnAfterTheNextFrameIsDrawn) {
  std::vector<std::string> order;  // outlives the window, whose end may still paint
  gui_test::ScratchWindow window;
  gui_test::PumpEvents();
  window.panel()->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
    order.push_back("paint");
    event.Skip();
  });
  for (const bool changed : {true, false}) {
    SCOPED_TRACE(changed ? "a change to draw" : "nothing to draw");
    // Just after a frame, as a step that follows another: the next frame comes only a frame's time later.
    order.clear();
    window.panel()->Refresh();
    ASSERT_TRUE(gui_test::PumpUntil([&] { return !order.empty(); }));
    order.clear();
    if (changed) window.panel()->Refresh();
    ui::AfterNextFrame(*window.panel(), [&] { order.push_back("step"); });
    EXPECT_TRUE(order.empty()) << "not at once";
    ASSERT_TRUE(gui_test::PumpUntil([&] { return !order.empty() && order.back() == "step"; }));
    const std::vector<std::string> expected = changed ? std::vector<std::string>{"paint", "step"}
                                                      : std::vector<std::string>{"step"};
    EXPECT_EQ(order, expected);
  }
}

// A window never shown has no frames: the step runs on the next turn.
TEST(AfterNextFrameTest, AWindowNeverShownRunsTheStepOnTheNextTurn) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "never shown");
  bool ran = false;
  ui::AfterNextFrame(*frame, [&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_TRUE(gui_test::PumpUntil([&] { return ran; }));
  frame->Destroy();
  gui_test::PumpEvents();
}

}  // namespace
