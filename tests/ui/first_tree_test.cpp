// The first tree of a process, in a test program of its own: every earlier tree of the process draws
// the theme's buttons into pictures that the later trees share. Keep it the only test here.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/window_capture.h"
#include "tests/ui/tree_buttons_fixture.h"
#include "ui/after_next_frame.h"

// The first frame that shows the program's first tree shows its buttons: no frame shows its branches
// without them (as the main window's start did, drawing them on the turn after that frame).
TEST_F(TreeButtonsTest, TheFirstFrameOfTheFirstTreeShowsItsButtons) {
  std::optional<wxImage> firstFrame;
  ui::AfterNextFrame(*tree, [&] { firstFrame = gui_test::CaptureScreenNow(tree); });
  ASSERT_TRUE(gui_test::PumpUntil([&] { return firstFrame.has_value(); }));
  plain->AddRoot(wxEmptyString);
  Fill(*plain);
  const std::vector<wxRect> areas = ButtonAreas();
  ASSERT_EQ(areas.size(), 2u);
  const wxImage expected = ExpectedButtons(areas);
  for (const wxRect& area : areas) EXPECT_TRUE(SamePixels(*firstFrame, area, expected, area)) << "the button at " << area.y;
}
