/*
 * Checks the on-screen colours of owner-drawn action buttons and coloured edits by capturing the
 * dialog into an image and reading single pixels from it. ButtonsDialog builds four owner-drawn
 * buttons, marks 2 and 4 cancel-like when constructed and disables 3 and 4 in OnInitDialog, so the
 * cases cover enabled, cancel-like, disabled, and disabled with cancel-like. FocusForm switches on
 * focus colours for edits 101 and 102 so that moving the focus should change their fills. Each
 * capture is a snapshot, so every state change is followed by a fresh capture before pixels are
 * read.
 */
#include <gtest/gtest.h>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/window_capture.h"
#include "tests/ui/test_dialogs.h"
#include "ui/action_button.h"
#include "ui/color_edit.h"

using gui_test::CaptureWindow;
using gui_test::PixelAt;
using res::ControlKind;

namespace {

// The template is a function-local static, built once on the first call, so the reference handed
// to CPopupDialog stays valid for the whole run.
const res::DialogTemplate& ButtonsTemplate() {
  // Buttons 50 wide with 5 between them sit at x 5, 60, 115 and 170; the last ends at 220, inside
  // the width of 230.
  static const res::DialogTemplate t{
      .id = 9200,
      .cx = 230,
      .cy = 40,
      .controls = {
          {.id = 1, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW, .x = 5, .y = 10, .cx = 50, .cy = 20, .text = L"Accept"},
          {.id = 2, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW, .x = 60, .y = 10, .cx = 50, .cy = 20, .text = L"Cancel"},
          {.id = 3, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW, .x = 115, .y = 10, .cx = 50, .cy = 20, .text = L"Off"},
          {.id = 4, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW, .x = 170, .y = 10, .cx = 50, .cy = 20, .text = L"Cancel off"},
      },
  };
  return t;
}

class ButtonsDialog : public CPopupDialog {
 public:
  // Button 4 is marked cancel-like here and disabled in OnInitDialog, giving the case where both
  // states apply.
  ButtonsDialog() : CPopupDialog(ButtonsTemplate()) { SetCancelLikeButtons({2, 4}); }
  bool OnInitDialog() override {
    // Both disables happen in OnInitDialog, so they are already drawn in the first capture taken
    // after Create.
    EnableItem(3, false);
    EnableItem(4, false);
    return true;
  }
};

class FocusForm : public ui_test::RecordingPopup {
 public:
  // Only edits 101 and 102 of the recording popup's template take part in focus colouring.
  FocusForm() { UseFocusColours({101, 102}); }
};

// The colour in the middle of a control's right end, clear of its text and frame.
COLORREF FillOf(const wxImage& dialogImage, wxWindow* control) {
  const wxRect r = control->GetRect();
  // Sampled 5 pixels in from the right end at mid-height, e.g. a rect at x 10 and 75 wide has
  // GetRight() 84, so x is 79.
  return PixelAt(dialogImage, r.GetRight() - 5, r.y + r.height / 2);
}

// The colour inside an empty edit, clear of its caret and its rounded frame.
COLORREF EditFillOf(const wxImage& dialogImage, wxWindow* edit) {
  const wxRect r = edit->GetRect();
  // Sampled three quarters of the way across, to the right of where an empty edit's caret sits,
  // e.g. x 20 and 100 wide gives x 95.
  return PixelAt(dialogImage, r.x + r.width * 3 / 4, r.y + r.height / 2);
}

}  // namespace

TEST(ActionButtonTest, IsFilledByItsStateOnScreen) {
  ButtonsDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr));
  // One capture serves all four cases.
  const wxImage image = CaptureWindow(dialog.GetWindow());
  gui_test::SaveScreenshot(dialog.GetWindow(), "action_buttons");
  const struct {
    int id;
    COLORREF fill;
  } cases[] = {
      {1, CActionButton::kActionFill},
      {2, CActionButton::kCancelLikeFill},
      {3, CActionButton::kDisabledFill},
      {4, CActionButton::kDisabledFill},  // disabled wins over cancel-like
  };
  for (const auto& c : cases) {
    wxWindow* button = dialog.GetDlgItem(c.id);
    // The fill must show both 2 pixels inside the top-left corner and at the right end, so the
    // whole face has to be filled.
    EXPECT_EQ(PixelAt(image, button->GetRect().x + 2, button->GetRect().y + 2), c.fill) << c.id;
    EXPECT_EQ(FillOf(image, button), c.fill) << c.id;
  }
  // The text is white, centred: some pixel of the middle row is white.
  wxWindow* accept = dialog.GetDlgItem(1);
  const wxRect r = accept->GetRect();
  bool whiteText = false;
  for (int x = r.x; x < r.GetRight(); ++x) {
    // Scans a band of seven rows around the middle across the button's width; a single pure white
    // pixel is enough to set the flag.
    for (int y = r.y + r.height / 2 - 3; y <= r.y + r.height / 2 + 3; ++y) whiteText |= PixelAt(image, x, y) == 0xFFFFFF;
  }
  EXPECT_TRUE(whiteText);

  dialog.EnableItem(3, true);
  // A new capture is needed because the earlier image still shows button 3 with the disabled fill.
  EXPECT_EQ(FillOf(CaptureWindow(dialog.GetWindow()), dialog.GetDlgItem(3)), CActionButton::kActionFill);
}

TEST(FocusColoursTest, TheFocusedEditIsYellowAndTheOneLeftTurnsWhite) {
  FocusForm form;
  ASSERT_TRUE(form.Create(nullptr));
  wxWindow* first = form.GetDlgItem(101);
  wxWindow* second = form.GetDlgItem(102);
  // Before any focus change, the edit has no colours of its own.
  EXPECT_FALSE(form.GetItem<CColorEdit>(101)->HasOwnColours());

  gui_test::FocusWindow(first);
  wxImage image = CaptureWindow(form.GetWindow());
  EXPECT_EQ(EditFillOf(image, first), CColorEdit::kFocusColour);

  gui_test::FocusWindow(second);
  image = CaptureWindow(form.GetWindow());
  gui_test::SaveScreenshot(form.GetWindow(), "focus_colours");
  // The first edit has to be repainted when it loses the focus, so the second capture must show
  // its no-focus colour.
  EXPECT_EQ(EditFillOf(image, first), CColorEdit::kNoFocusColour);
  EXPECT_EQ(EditFillOf(image, second), CColorEdit::kFocusColour);
}

TEST(ColorEditTest, ReadOnlyColouringKeepsTheColourOnlyForOne) {
  const struct {
    int readOnly;
    COLORREF background;
    bool editable;
  } cases[] = {
      {1, CColorEdit::kFocusColour, false},  // keeps the yellow of a focused field
      {0, 0xFFFFFF, true},
      {2, 0xFFFFFF, false},  // only 1 keeps the colour; any non-zero value makes it read-only
  };
  ui_test::RecordingPopup form;
  ASSERT_TRUE(form.Create(nullptr));
  auto* edit = form.GetItem<CColorEdit>(101);
  for (const auto& c : cases) {
    // Each case starts from the focus colour, so the cases do not depend on one another's order.
    edit->SetBkColor(CColorEdit::kFocusColour);
    edit->SetReadOnlyColored(c.readOnly);
    EXPECT_EQ(edit->GetBkColor(), c.background) << c.readOnly;
    EXPECT_EQ(edit->IsEditable(), c.editable) << c.readOnly;
    // Checks what the screen shows as well as what GetBkColor reports.
    EXPECT_EQ(EditFillOf(CaptureWindow(form.GetWindow()), edit), c.background) << c.readOnly;
  }
}
