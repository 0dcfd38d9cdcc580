#include <gtest/gtest.h>
#include <wx/settings.h>

#include "res/dialog_styles.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_capture.h"
#include "ui/bitmap_picture.h"
#include "ui/draw_text.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/resources.h"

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

TEST_F(ControlsTest, ASingleExpandTreeKeepsOnlyTheSelectedBranchOpen) {
  auto* tree = new CDirTreeCtrl(parent, 103, wxRect(0, 0, 250, 200), TVS_HASBUTTONS | TVS_SINGLEEXPAND);
  const wxTreeItemId root = tree->GetRootItem();
  const wxTreeItemId token = tree->AppendItem(root, "Token");
  const wxTreeItemId info = tree->AppendItem(token, "Information");
  const wxTreeItemId certificates = tree->AppendItem(root, "Certificates");
  const wxTreeItemId renew = tree->AppendItem(certificates, "Renew");
  const wxTreeItemId about = tree->AppendItem(root, "About");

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

  // Without the style, branches stay as the user left them.
  auto* plain = new CDirTreeCtrl(parent, 104, wxRect(0, 0, 250, 200), TVS_HASBUTTONS);
  const wxTreeItemId branch = plain->AppendItem(plain->GetRootItem(), "Branch");
  plain->AppendItem(branch, "Leaf");
  const wxTreeItemId other = plain->AppendItem(plain->GetRootItem(), "Other");
  plain->Expand(branch);
  plain->SelectItem(other);
  EXPECT_TRUE(plain->IsExpanded(branch));
}
