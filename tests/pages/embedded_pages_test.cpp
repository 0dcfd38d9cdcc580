// The child panels: made in a host as the main window makes them, shown and hidden by it, with the
// main window's title font on their titles; neither Enter nor Escape ends a panel, though Enter does a
// panel's own work.
#include <gtest/gtest.h>
#include <wx/panel.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/lang_text.h"
#include "pages/certs/certificates.h"
#include "pages/token/change_token_name.h"
#include "pages/token/pin_code.h"
#include "pages/token/reset_pin.h"
#include "pages/token/token_info.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_capture.h"
#include "tests/pages/layout_check.h"
#include "ui/dialog_units.h"
#include "ui/fonts.h"
#include "ui/worker_threads.h"

namespace {

struct PanelCase {
  const char* name;
  std::function<std::unique_ptr<CPageDialog>()> make;
  std::vector<int> titleIds;  // the controls the main window gives its title font
  int keyTarget;              // a control that takes keys
  const wchar_t* enterMessage = nullptr;  // the key of what Enter's work tells without a token
};

template <class Page>
std::function<std::unique_ptr<CPageDialog>()> Make() {
  return [] { return std::make_unique<Page>(); };
}

const PanelCase kPanels[] = {
    {"pin_code", Make<CPinCode>(), {1110}, 120, L"50="},
    {"reset_pin", Make<CResetPin>(), {165, 170}, 172},
    {"certificates", Make<CCertificates>(), {1123}, 130, L"50="},
    {"token_info", Make<CTokenInfo>(), {1261}, 1246},
    {"change_token_name", Make<CChangeTokenName>(), {2138, 2133}, 2134, L"83="},
};

// The main window's page host: 282 x 175 dialog units of its template font.
class EmbeddedPagesTest : public testing::TestWithParam<PanelCase> {
 protected:
  void SetUp() override {
    const ui::BaseUnits base = ui::MeasureBaseUnits(ui::MakeTemplateFont(res::DialogTemplate{}, 96.0));
    hostPlace = ui::DluToPixels(0, 0, 282, 175, base);
    window.frame()->SetClientSize(hostPlace.GetSize() + wxSize(20, 20));
    host = new wxPanel(window.panel(), wxID_ANY, wxPoint(10, 10), hostPlace.GetSize());
    window.panel()->SetSize(window.frame()->GetClientSize());
  }

  gui_test::ScratchWindow window{gui_test::ScratchWindow::Role::MainWindow};
  wxPanel* host = nullptr;
  wxRect hostPlace;
};

TEST_P(EmbeddedPagesTest, ShowsInTheHostWithTheTitleFontAndHidesAgain) {
  const PanelCase& c = GetParam();
  const auto page = c.make();
  ASSERT_TRUE(page->Create(host));
  page->MoveWindow(wxRect(host->GetClientSize()));
  for (int id : c.titleIds) page->SetItemFont(id, ui::MakeTitleFont());
  EXPECT_FALSE(page->GetWindow()->IsShown());

  page->ShowWindow(true);
  gui_test::PumpEvents();
  EXPECT_TRUE(page->GetWindow()->IsShownOnScreen());
  for (int id : c.titleIds) EXPECT_TRUE(page_test::IsBold(page->GetDlgItem(id))) << id;
  for (const std::string& fault : page_test::LayoutFaults(page->GetWindow())) ADD_FAILURE() << fault;
  gui_test::SaveScreenshot(page->GetWindow(), std::string("panel_") + c.name);

  page->ShowWindow(false);
  EXPECT_FALSE(page->GetWindow()->IsShown());
}

TEST_P(EmbeddedPagesTest, EnterAndEscapeLeaveThePanelStanding) {
  const PanelCase& c = GetParam();
  const auto page = c.make();
  ASSERT_TRUE(page->Create(host));
  page->MoveWindow(wxRect(host->GetClientSize()));
  page->ShowWindow(true);
  gui_test::ModalAnswerer answerer;
  if (c.enterMessage) answerer.Answer(IDOK);
  gui_test::PressKey(page->GetDlgItem(c.keyTarget), WXK_RETURN);
  if (c.enterMessage) {
    ASSERT_TRUE(gui_test::PumpUntil([&] { return answerer.Seen().size() == 1; }));
    EXPECT_EQ(answerer.Seen()[0].text, LangText(c.enterMessage));
  }
  EXPECT_TRUE(page->GetWindow()->IsShown());
  gui_test::PressKey(page->GetDlgItem(c.keyTarget), WXK_ESCAPE);
  EXPECT_TRUE(page->GetWindow()->IsShown());
  EXPECT_TRUE(gui_test::PumpUntil([&] { return ui::RunningWorkerCount() == 0 && answerer.Pending() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Pages, EmbeddedPagesTest, testing::ValuesIn(kPanels),
                         [](const testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

}  // namespace
