#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_convert.h"
#include "res/dialog_styles.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_capture.h"
#include "tests/ui/tree_buttons_fixture.h"
#include "ui/after_next_frame.h"
#include "ui/bitmap_picture.h"
#include "ui/draw_text.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/picture.h"
#include "ui/resources.h"
#include "ui/tree_node.h"

namespace {

class ControlsTest : public testing::Test {
 protected:
  static wxImage Paint(PaintedControl* control) { return gui_test::Render(*control); }

  gui_test::ScratchWindow window;
  wxPanel* parent = window.panel();
};

wxColour At(const wxImage& image, int x, int y) { return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)}; }

}  // namespace

TEST_F(ControlsTest, APictureStretchesItsBitmapOrShowsTheButtonFace) {
  auto* picture = new CBitmapPicture(parent, 105, "", wxRect(0, 0, 100, 50), 0);
  EXPECT_EQ(At(Paint(picture), 50, 25), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

  EXPECT_FALSE(picture->SetBitmap(999999));
  EXPECT_EQ(picture->GetResourceId(), 999999);
  EXPECT_FALSE(picture->HasBitmap());

  ASSERT_TRUE(picture->SetBitmap(2018));
  const wxImage banner = ui::LoadBitmapResource(2018).ConvertToImage();
  const wxImage painted = Paint(picture);
  EXPECT_EQ(At(painted, 0, 0), At(banner, 0, 0));
  // The bitmap fills the control: its left and right ends show at the control's ends.
  EXPECT_EQ(At(painted, 99, 0), At(banner, banner.GetWidth() - 2, 0));

  EXPECT_FALSE(picture->SetBitmap(999999));  // a failed load keeps the bitmap
  EXPECT_TRUE(picture->HasBitmap());
}

// A picture static shows its image unscaled in its middle, over the control's background, as the
// toolkit's image widget did in its place.
TEST_F(ControlsTest, APictureStaticShowsItsImageUnscaledInItsMiddle) {
  wxImage red(10, 10);
  red.SetRGB(wxRect(0, 0, 10, 10), 255, 0, 0);
  auto* picture = new CPicture(parent, 108, wxBitmap(red), wxRect(0, 0, 60, 50));
  const wxColour background = picture->GetBackgroundColour();
  const wxImage painted = Paint(picture);
  EXPECT_EQ(At(painted, 25, 20), *wxRED);
  EXPECT_EQ(At(painted, 34, 29), *wxRED);
  for (const wxPoint outside : {wxPoint(24, 20), wxPoint(35, 29), wxPoint(30, 19), wxPoint(30, 30), wxPoint(0, 0)}) {
    EXPECT_EQ(At(painted, outside.x, outside.y), background) << outside.x << "," << outside.y;
  }

  const wxBitmap banner = ui::LoadBitmapResource(2018);
  picture->SetBitmap(banner);
  EXPECT_TRUE(picture->GetBitmap().IsSameAs(banner));
  picture->SetBitmap(wxNullBitmap);
  EXPECT_EQ(At(Paint(picture), 30, 25), background);
}

// Every image is decoded once per program; later loads share it.
TEST_F(ControlsTest, ResourcesAreDecodedOncePerProgram) {
  EXPECT_TRUE(ui::LoadBitmapResource(2018).IsSameAs(ui::LoadBitmapResource(2018)));
  EXPECT_FALSE(ui::LoadBitmapResource(2018).IsSameAs(ui::LoadBitmapResource(2019)));
  EXPECT_TRUE(ui::LoadIconResource(ui::kProgramIconId).IsSameAs(ui::LoadIconResource(ui::kProgramIconId)));
  EXPECT_FALSE(ui::LoadBitmapResource(999999).IsOk());
}

TEST_F(ControlsTest, APicturesTextIsPlacedByItsStaticStyle) {
  const struct {
    std::uint32_t style;
    unsigned extra;
  } cases[] = {
      {0, 0},
      {SS_CENTER, ui::DT_CENTER},
      {SS_RIGHT, ui::DT_RIGHT},
      {SS_CENTERIMAGE | SS_CENTER, ui::DT_VCENTER | ui::DT_CENTER},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CBitmapPicture::TextFormat(c.style),
              ui::DT_NOPREFIX | ui::DT_NOCLIP | ui::DT_SINGLELINE | ui::DT_WORDBREAK | c.extra)
        << c.style;
  }
}

TEST_F(ControlsTest, TreeStateImagesAreMaskedAndAClickNeverChangesThem) {
  auto* tree = new CDirTreeCtrl(parent, 103, wxRect(0, 0, 250, 200), TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
  tree->SetStateImages(wxSize(16, 24), {2013, 2013, 2014, 2017, 2015, 2016}, 0x0000FF);
  // The same images again keep the list; others replace it.
  const wxImageList* images = tree->GetStateImageList();
  tree->SetStateImages(wxSize(16, 24), {2013, 2013, 2014, 2017, 2015, 2016}, 0x0000FF);
  EXPECT_EQ(tree->GetStateImageList(), images);
  tree->SetStateImages(wxSize(16, 24), {2013, 2013, 2014}, 0x0000FF);
  EXPECT_EQ(tree->GetStateImageList()->GetImageCount(), 3);
  tree->SetStateImages(wxSize(16, 24), {2013, 2013, 2014, 2017, 2015, 2016}, 0x0000FF);
  EXPECT_EQ(tree->GetStateImageList()->GetImageCount(), 6);
  const wxTreeItemId token = tree->AppendItem(tree->GetRootItem(), "Token");
  tree->SetItemStateImage(token, 1);
  tree->SetItemBold(token);
  const wxTreeItemId info = tree->AppendItem(token, "Information");
  tree->SetItemStateImage(info, 0);
  EXPECT_EQ(tree->GetItemStateImage(token), 1);
  EXPECT_EQ(tree->GetItemStateImage(info), 0);
  gui_test::PumpEvents();

  // Find the state image of the first item on the screen.
  wxRect row;
  ASSERT_TRUE(tree->GetBoundingRect(token, row));
  wxPoint stateIcon(-1, -1);
  for (int x = 0; x < row.x + 40 && stateIcon.x < 0; ++x) {
    int flags = 0;
    tree->HitTest(wxPoint(x, row.y + row.height / 2), flags);
    if (flags & wxTREE_HITTEST_ONITEMSTATEICON) stateIcon = wxPoint(x + 3, row.y + row.height / 2);
  }
  ASSERT_GE(stateIcon.x, 0);

  // The red corner of the bitmap lets the tree's background through.
  const wxImage image = gui_test::CaptureWindow(tree);
  EXPECT_NE(gui_test::PixelAt(image, stateIcon.x - 2, row.y + 1), 0x0000FF);

  int stateImageClicks = 0;
  tree->Bind(wxEVT_TREE_STATE_IMAGE_CLICK, [&](wxTreeEvent& event) {
    ++stateImageClicks;
    event.Skip();
  });
  gui_test::ClickAt(tree, stateIcon);
  gui_test::PumpEvents(std::chrono::milliseconds(600));  // no double click
  gui_test::ClickAt(tree, stateIcon);
  EXPECT_EQ(stateImageClicks, 2);
  EXPECT_EQ(tree->GetItemStateImage(token), 1);
  EXPECT_TRUE(tree->IsBold(token));

  tree->DeleteAllItems();
  EXPECT_TRUE(tree->GetRootItem().IsOk());
  EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem()), 0u);
}

namespace {

// One line per item: its depth, text, state image, boldness and tag ("1:Child 3 [0] tag 3").
std::vector<std::string> TreeLines(const CDirTreeCtrl& tree) {
  std::vector<std::string> lines;
  const auto walk = [&](const auto& self, const wxTreeItemId& parent, int depth) -> void {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk(); item = tree.GetNextChild(parent, cookie)) {
      lines.push_back(std::to_string(depth) + ":" + tree.GetItemText(item).ToStdString() + " [" +
                      std::to_string(tree.GetItemStateImage(item)) + "]" + (tree.IsBold(item) ? " bold" : "") +
                      " tag " + std::to_string(tree.GetItemTag(item)));
      self(self, item, depth + 1);
    }
  };
  walk(walk, tree.GetRootItem(), 0);
  return lines;
}

std::vector<ui::TreeNode> Branches(const std::string& prefix, int count) {
  std::vector<ui::TreeNode> nodes;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    nodes.push_back({.level = 0, .text = Utf8ToWide(prefix + " " + n), .stateImage = 1, .bold = true});
    nodes.push_back({.level = 1, .text = Utf8ToWide("Container " + n), .stateImage = 2, .bold = true});
    nodes.push_back({.level = 2, .text = L"Certificate", .tag = i});
    nodes.push_back({.level = 2, .text = L"Private key"});
  }
  return nodes;
}

}  // namespace

// The lines between the items are whole lines in the tone of a dotted one (midway between the disabled
// text colour and the background): down the top level of a list longer than the view, to its bottom,
// and across to the first item's button; still so once the system's colours have changed (the toolkit
// then makes its dotted pen again).
TEST_F(ControlsTest, ATreesLinesAreWholeLinesInADottedLinesTone) {
  auto* tree = new CDirTreeCtrl(parent, 135, wxRect(0, 0, 250, 200), TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
  for (int i = 0; i < 60; ++i) {
    const wxTreeItemId item = tree->AppendItem(tree->GetRootItem(), "Item " + std::to_string(i));
    tree->AppendItem(item, "Child");
  }
  const auto expectWholeLines = [tree](const std::string& when) {
    gui_test::PumpEvents();
    const wxImage image = gui_test::CaptureWindow(tree);
    const wxColour background = tree->GetBackgroundColour();
    const wxColour dots = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    const auto isLine = [&](int x, int y) {
      const wxColour pixel = At(image, x, y);
      return std::abs(2 * pixel.Red() - dots.Red() - background.Red()) <= 2 &&
             std::abs(2 * pixel.Green() - dots.Green() - background.Green()) <= 2 &&
             std::abs(2 * pixel.Blue() - dots.Blue() - background.Blue()) <= 2;
    };
    wxRect first;
    ASSERT_TRUE(tree->GetBoundingRect(tree->GetFirstVisibleItem(), first));
    const int firstMiddle = first.y + first.height / 2;
    constexpr int kRootLineX = 3;
    for (int y = firstMiddle + 1; y < tree->GetClientSize().y; ++y) {
      ASSERT_TRUE(isLine(kRootLineX, y)) << when << ": down the top level at " << y;
    }
    for (int x = kRootLineX + 1; x < 10; ++x) EXPECT_TRUE(isLine(x, firstMiddle)) << when << ": across at " << x;
  };
  expectWholeLines("made");
  wxSysColourChangedEvent coloursChanged;
  tree->GetEventHandler()->ProcessEvent(coloursChanged);
  tree->Refresh();
  expectWholeLines("after the system's colours changed");
}

// A prepared list goes in after the call, a slice at a time: the UI thread answers between slices,
// the tree stays frozen until the last, and then holds the nodes in their order.
TEST_F(ControlsTest, ATreeFillsFromPreparedNodesWhileTheUiThreadKeepsAnswering) {
  auto* tree = new CDirTreeCtrl(parent, 135, wxRect(0, 0, 250, 200), TVS_HASBUTTONS | TVS_HASLINES);
  tree->SetStateImages(wxSize(24, 24), {2009, 2009, 2002}, 0x0000FF);
  constexpr int kBranches = 1500;
  int filled = 0;
  int beatsWithinTheFill = 0;  // the UI thread's answers between two slices
  bool frozenWithinTheFill = true;
  wxTimer heartbeat;
  heartbeat.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (filled > 0 || tree->GetChildrenCount(tree->GetRootItem()) == 0) return;
    ++beatsWithinTheFill;
    frozenWithinTheFill &= tree->IsFrozen();
  });
  heartbeat.Start(1);
  // The next frame draws the tree empty, not frozen: the first slice comes only after it.
  std::optional<std::size_t> childrenAfterTheFrame;
  ui::AfterNextFrame(*tree, [&] { childrenAfterTheFrame = tree->GetChildrenCount(tree->GetRootItem()); });
  tree->Fill(Branches("Holder", kBranches), [&] { ++filled; });
  EXPECT_TRUE(tree->IsFilling());
  EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem()), 0u);
  EXPECT_FALSE(tree->IsFrozen());
  ASSERT_TRUE(gui_test::PumpUntil([&] { return childrenAfterTheFrame.has_value(); }));
  EXPECT_EQ(childrenAfterTheFrame, 0u);
  ASSERT_TRUE(gui_test::PumpUntil([&] { return filled > 0; })) << "the fill's end";
  heartbeat.Stop();
  EXPECT_EQ(filled, 1);
  EXPECT_GE(beatsWithinTheFill, 2);
  EXPECT_TRUE(frozenWithinTheFill);
  EXPECT_FALSE(tree->IsFilling());
  EXPECT_FALSE(tree->IsFrozen());

  const std::vector<std::string> lines = TreeLines(*tree);
  ASSERT_EQ(lines.size(), 4u * kBranches);
  for (const int i : {0, 1, kBranches - 1}) {
    const std::string n = std::to_string(i);
    const auto first = lines.begin() + 4 * i;
    EXPECT_EQ(std::vector<std::string>(first, first + 4),
              (std::vector<std::string>{"0:Holder " + n + " [1] bold tag -1", "1:Container " + n + " [2] bold tag -1",
                                        "2:Certificate [0] tag " + n, "2:Private key [0] tag -1"}));
  }
}

// A fill in hand is dropped by the next one or by emptying the tree: its end never comes.
TEST_F(ControlsTest, ATreeFillInHandIsDroppedByTheNextOrByEmptying) {
  auto* tree = new CDirTreeCtrl(parent, 135, wxRect(0, 0, 250, 200), TVS_HASBUTTONS | TVS_HASLINES);
  std::vector<std::string> ends;
  tree->Fill(Branches("First", 200), [&] { ends.push_back("first"); });
  // The dropped fill's first step, due after the same frame as the second's, does nothing.
  std::optional<std::size_t> childrenBetweenTheSteps;
  ui::AfterNextFrame(*tree, [&] { childrenBetweenTheSteps = tree->GetChildrenCount(tree->GetRootItem()); });
  tree->Fill(Branches("Second", 3), [&] { ends.push_back("second"); });
  ASSERT_TRUE(gui_test::PumpUntil([&] { return !ends.empty(); })) << "the second fill's end";
  gui_test::PumpEvents();
  EXPECT_EQ(childrenBetweenTheSteps, 0u);
  EXPECT_EQ(ends, std::vector<std::string>{"second"});
  EXPECT_EQ(TreeLines(*tree).front(), "0:Second 0 [1] bold tag -1");
  EXPECT_EQ(TreeLines(*tree).size(), 12u);

  tree->Fill(Branches("Third", 200), [&] { ends.push_back("third"); });
  tree->DeleteAllItems();
  gui_test::PumpEvents();
  EXPECT_EQ(ends, std::vector<std::string>{"second"});
  EXPECT_FALSE(tree->IsFilling());
  EXPECT_FALSE(tree->IsFrozen());
  EXPECT_TRUE(TreeLines(*tree).empty());
}

TEST_F(ControlsTest, ASingleExpandTreeKeepsOnlyTheSelectedBranchOpen) {
  auto* tree = new CDirTreeCtrl(parent, 103, wxRect(0, 0, 250, 200), TVS_HASBUTTONS | TVS_SINGLEEXPAND);
  const wxTreeItemId root = tree->GetRootItem();
  const wxTreeItemId token = tree->AppendItem(root, "Token");
  const wxTreeItemId info = tree->AppendItem(token, "Information");
  const wxTreeItemId certificates = tree->AppendItem(root, "Certificates");
  const wxTreeItemId renew = tree->AppendItem(certificates, "Renew");
  const wxTreeItemId about = tree->AppendItem(root, "About");
  // The owner's handler of the selection, bound later, takes the event without passing it on.
  int selections = 0;
  tree->Bind(wxEVT_TREE_SEL_CHANGED, [&selections](wxTreeEvent&) { ++selections; });

  tree->SelectItem(token);
  EXPECT_TRUE(tree->IsExpanded(token));
  EXPECT_FALSE(tree->IsExpanded(certificates));
  tree->SelectItem(renew);
  EXPECT_TRUE(tree->IsExpanded(certificates));
  EXPECT_FALSE(tree->IsExpanded(token));
  tree->SelectItem(info);
  EXPECT_TRUE(tree->IsExpanded(token));
  EXPECT_FALSE(tree->IsExpanded(certificates));
  tree->SelectItem(about);
  EXPECT_FALSE(tree->IsExpanded(token));
  EXPECT_FALSE(tree->IsExpanded(certificates));
  EXPECT_EQ(selections, 4);

  // Without the style, branches stay as the user left them.
  auto* plain = new CDirTreeCtrl(parent, 104, wxRect(0, 0, 250, 200), TVS_HASBUTTONS);
  const wxTreeItemId branch = plain->AppendItem(plain->GetRootItem(), "Branch");
  plain->AppendItem(branch, "Leaf");
  const wxTreeItemId other = plain->AppendItem(plain->GetRootItem(), "Other");
  plain->Expand(branch);
  plain->SelectItem(other);
  EXPECT_TRUE(plain->IsExpanded(branch));
}

// A tree's expand buttons, closed and open, are the theme's own, drawn once into pictures: they show
// where and as the toolkit draws them for a generic tree of the same style that draws them itself.
TEST_F(TreeButtonsTest, ATreesExpandButtonsAreTheThemesOwn) {
  plain->AddRoot(wxEmptyString);
  Fill(*plain);
  const std::vector<wxRect> areas = ButtonAreas();
  ASSERT_EQ(areas.size(), 2u);
  const wxImage expected = ExpectedButtons(areas);
  const auto sameButtons = [&](const wxImage& shown) {
    return std::ranges::all_of(areas, [&](const wxRect& area) { return SamePixels(shown, area, expected, area); });
  };
  EXPECT_TRUE(sameButtons(gui_test::CaptureWindowWhen(tree, sameButtons)));
}

