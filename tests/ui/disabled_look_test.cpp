// A disabled control looks disabled: the tree, the edits (also with colours of their own) and the combo
// boxes draw their text in a light grey instead of black, and take their black text back when enabled.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "res/dialog_styles.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_capture.h"
#include "ui/color_edit.h"
#include "ui/combo_box.h"
#include "ui/dir_tree_ctrl.h"

namespace {

// The darkest value (the smallest of red, green and blue) in an area of what the screen shows.
int Darkest(wxWindow* control, const wxRect& area) {
  const wxImage image = gui_test::CaptureWindow(control);
  int darkest = 255;
  for (int y = area.GetTop(); y <= area.GetBottom(); ++y) {
    for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
      darkest = std::min({darkest, int(image.GetRed(x, y)), int(image.GetGreen(x, y)), int(image.GetBlue(x, y))});
    }
  }
  return darkest;
}

// Black text has pixels darker than this; grey text has none.
constexpr int kTextIsBlack = 60;
constexpr int kTextIsGrey = 90;

struct ControlCase {
  const char* name;
  // Makes the control showing the text "MMMM", and the area of its text.
  std::function<wxWindow*(wxWindow* parent, wxRect& textArea)> make;
};

wxRect Inner(wxWindow* control) { return wxRect(control->GetClientSize()).Deflate(6, 6); }

const ControlCase kControls[] = {
    {"tree",
     [](wxWindow* parent, wxRect& textArea) -> wxWindow* {
       auto* tree = new CDirTreeCtrl(parent, 103, wxRect(0, 0, 200, 80), TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
       const wxTreeItemId item = tree->AppendItem(tree->GetRootItem(), "MMMM");
       tree->SetItemBold(item);
       tree->AppendItem(tree->GetRootItem(), "selected");
       tree->SelectItem(tree->GetLastChild(tree->GetRootItem()));
       tree->Update();
       tree->GetBoundingRect(item, textArea, true);
       return tree;
     }},
    {"edit",
     [](wxWindow* parent, wxRect& textArea) -> wxWindow* {
       auto* edit = new CColorEdit(parent, 120, "MMMM", wxRect(0, 0, 120, 30), 0);
       textArea = Inner(edit);
       return edit;
     }},
    {"edit with its own colours",
     [](wxWindow* parent, wxRect& textArea) -> wxWindow* {
       auto* edit = new CColorEdit(parent, 120, "MMMM", wxRect(0, 0, 120, 30), 0);
       edit->SetBkColor(CColorEdit::kNoFocusColour);
       textArea = Inner(edit);
       return edit;
     }},
    {"combo box",
     [](wxWindow* parent, wxRect& textArea) -> wxWindow* {
       auto* combo = new CComboBox(parent, 130, wxRect(0, 0, 160, 30), CBS_DROPDOWNLIST);
       combo->AddString(L"MMMM");
       combo->SetCurSel(0);
       textArea = wxRect(6, 6, 50, combo->GetClientSize().y - 12);
       return combo;
     }},
};

class DisabledLookTest : public testing::TestWithParam<ControlCase> {
 protected:
  gui_test::ScratchWindow window;
};

TEST_P(DisabledLookTest, DisabledTextIsGreyAndComesBackBlack) {
  wxRect textArea;
  wxWindow* control = GetParam().make(window.panel(), textArea);
  ASSERT_FALSE(textArea.IsEmpty());
  EXPECT_LT(Darkest(control, textArea), kTextIsBlack) << "enabled";
  control->Disable();
  EXPECT_GT(Darkest(control, textArea), kTextIsGrey) << "disabled";
  control->Enable();
  EXPECT_LT(Darkest(control, textArea), kTextIsBlack) << "enabled again";
}

INSTANTIATE_TEST_SUITE_P(Controls, DisabledLookTest, testing::ValuesIn(kControls),
                         [](const testing::TestParamInfo<ControlCase>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

}  // namespace
