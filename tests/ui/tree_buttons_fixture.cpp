/*
 * Builds and checks the reference picture for tree expand buttons. Fill adds an expanded and a
 * collapsed branch, each with one child. ButtonAreas takes the strip left of each branch's text.
 * ExpectedButtons captures the plain tree, requires something drawn in each strip and the two
 * strips to differ, then returns the capture.
 */
#include "tests/ui/tree_buttons_fixture.h"

#include "tests/gui_support/window_capture.h"
#include "ui/colour.h"

std::vector<wxTreeItemId> TreeButtonsTest::Fill(wxTreeCtrl& tree) {
  const wxTreeItemId open = tree.AppendItem(tree.GetRootItem(), "Open");
  tree.AppendItem(open, "Child");
  const wxTreeItemId closed = tree.AppendItem(tree.GetRootItem(), "Closed");
  tree.AppendItem(closed, "Child");
  tree.Expand(open);
  return {open, closed};
}

std::vector<wxRect> TreeButtonsTest::ButtonAreas() const {
  std::vector<wxRect> areas;
  // A branch whose bounds the tree cannot report is skipped, so fewer areas may come back.
  for (const wxTreeItemId& branch : branches) {
    wxRect text;
    if (tree->GetBoundingRect(branch, text, true)) areas.emplace_back(0, text.y, text.x, text.height);
  }
  return areas;
}

// Indexes areas[0] and areas[1], so it needs at least two areas.
wxImage TreeButtonsTest::ExpectedButtons(const std::vector<wxRect>& areas) {
  const wxImage expected = gui_test::CaptureWindow(plain);
  const COLORREF background = ui::ToColorRef(plain->GetBackgroundColour());
  for (const wxRect& area : areas) {
    bool drawn = false;
    for (int y = area.y; y < area.GetBottom() && !drawn; ++y) {
      for (int x = area.x; x < area.GetRight() && !drawn; ++x) drawn = gui_test::PixelAt(expected, x, y) != background;
    }
    EXPECT_TRUE(drawn) << "the toolkit draws a button left of the text at " << area.y;
  }
  EXPECT_FALSE(SamePixels(expected, areas[0], expected, areas[1])) << "the open and the closed button";
  return expected;
}

// Both regions are walked with inA's size, so inB must fit at least that size inside b.
bool SamePixels(const wxImage& a, const wxRect& inA, const wxImage& b, const wxRect& inB) {
  for (int y = 0; y < inA.height; ++y) {
    for (int x = 0; x < inA.width; ++x) {
      if (gui_test::PixelAt(a, inA.x + x, inA.y + y) != gui_test::PixelAt(b, inB.x + x, inB.y + y)) return false;
    }
  }
  return true;
}
