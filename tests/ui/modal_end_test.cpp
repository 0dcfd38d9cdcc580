// A popup ended from outside while another modal window runs above it: the windows above end first,
// then the popup, each with IDCANCEL, and nothing new opens above it meanwhile.
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <functional>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/ui/test_dialogs.h"
#include "ui/message_box.h"
#include "ui/modal_stack.h"
#include "ui/pp_message_box.h"

using gui_test::ModalAnswerer;
using ui_test::RecordingPopup;

namespace {

// What the owner does to end the outer popup while something runs above it.
struct EndCase {
  const char* name;
  std::function<void(RecordingPopup& outer, RecordingPopup& inner)> end;
};

const EndCase kEndCases[] = {
    {"hidden, then cancelled", [](RecordingPopup& outer, RecordingPopup&) {
       outer.ShowWindow(false);
       outer.OnCancel();
     }},
    {"only hidden", [](RecordingPopup& outer, RecordingPopup&) { outer.ShowWindow(false); }},
    // A page's own Cancel handling: its nested dialog first, then itself.
    {"nested first, then itself", [](RecordingPopup& outer, RecordingPopup& inner) {
       inner.ShowWindow(false);
       inner.OnCancel();
       outer.OnCancel();
     }},
};

class ModalEndTest : public testing::TestWithParam<EndCase> {
 protected:
  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow};
};

TEST_P(ModalEndTest, APopupEndsWhileANestedPopupRunsAboveIt) {
  RecordingPopup outer;
  RecordingPopup inner;
  int innerCode = 0;
  int laterBoxCode = 0;
  ModalAnswerer answerer;
  answerer
      .Then([&](wxDialog&) {
        innerCode = inner.DoModal();
        // The outer popup is still to end: nothing may open above it now.
        EXPECT_TRUE(ui::IsModalEndPending());
        laterBoxCode = ui::MessageBox(nullptr, L"too late", L"", MB_OK);
        return gui_test::kLeaveAsEnded;
      })
      .Then([&](wxDialog&) {
        GetParam().end(outer, inner);
        return gui_test::kLeaveAsEnded;
      });
  EXPECT_EQ(outer.DoModal(), IDCANCEL);
  EXPECT_EQ(innerCode, IDCANCEL);
  EXPECT_EQ(laterBoxCode, IDCANCEL);
  EXPECT_EQ(answerer.Pending(), 0u);
  EXPECT_EQ(answerer.Seen().size(), 2u);  // the late message box never opened
  EXPECT_FALSE(outer.IsWindow());
  EXPECT_FALSE(inner.IsWindow());
  EXPECT_FALSE(ui::IsModalEndPending());
}

INSTANTIATE_TEST_SUITE_P(Ends, ModalEndTest, testing::ValuesIn(kEndCases),
                         [](const testing::TestParamInfo<EndCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(ModalEndBoxTest, APopupEndsWhileAMessageBoxRunsAboveIt) {
  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow};
  const struct {
    const char* name;
    std::function<int()> showBox;
  } boxes[] = {
      {"message box", [] { return ui::MessageBox(nullptr, L"question", L"caption", MB_YESNO); }},
      {"custom message box", [] { return ShowNoticeBox(L"<b>notice</b>"); }},
  };
  for (const auto& box : boxes) {
    RecordingPopup outer;
    int boxCode = 0;
    ModalAnswerer answerer;
    answerer
        .Then([&](wxDialog&) {
          boxCode = box.showBox();
          return gui_test::kLeaveAsEnded;
        })
        .Then([&](wxDialog&) {
          outer.ShowWindow(false);
          outer.OnCancel();
          return gui_test::kLeaveAsEnded;
        });
    EXPECT_EQ(outer.DoModal(), IDCANCEL) << box.name;
    EXPECT_EQ(boxCode, IDCANCEL) << box.name;
    EXPECT_EQ(answerer.Pending(), 0u) << box.name;
  }
}

TEST(ModalEndBoxTest, TheInnermostPopupEndsAtOnceWithItsOwnCode) {
  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow};
  RecordingPopup popup;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    popup.EndDialog(IDOK);
    EXPECT_FALSE(dialog.IsModal());
    EXPECT_FALSE(ui::IsModalEndPending());
    return gui_test::kLeaveAsEnded;
  });
  EXPECT_EQ(popup.DoModal(), IDOK);
}

}  // namespace
