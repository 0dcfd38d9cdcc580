// The main window's synchronisation showing a prepared change of the demo certificate: the page comes up
// on insertion with the prepared subject, opens the certificate it replaces, and the token's removal
// closes it also while a run goes on.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/lang_text.h"
#include "platform/text_convert.h"
#include "tests/app/main_window_fixture.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/window_capture.h"
#include "tests/support/build_values.h"
#include "ui/certificate_viewer.h"

namespace {

using gui_test::ModalAnswerer;
using gui_test::PumpUntil;
using Rows = std::vector<std::pair<std::wstring, std::wstring>>;

constexpr int kTitle = 2141;
constexpr int kRequestList = 2142;
constexpr int kViewOldCertificate = 2144;

Rows ListRows(const CConfirmReq& page) {
  Rows rows;
  const auto* list = page.GetItem<wxListCtrl>(kRequestList);
  if (!list) return rows;
  for (long i = 0; i < list->GetItemCount(); ++i) {
    rows.emplace_back(list->GetItemText(i, 0).ToStdWstring(), list->GetItemText(i, 1).ToStdWstring());
  }
  return rows;
}

class PreparedRenewalWindowTest : public MainWindowTest {};

TEST_F(PreparedRenewalWindowTest, TheDemosQueuedChangeShowsOnInsertionAndTheRemovalClosesIt) {
  const tokenbed::Token token = world.bed.CreateToken({.inserted = false});
  const tokenbed::KeyPairOnToken demo = world.bed.AddKeyPair(
      token, {.subject = {{"O", "ZEL Demo"}, {"CN", "Nguyen Van An"}}, .certificateSerialHex = "5A11D0",
              .containerName = "zel-demo-key"});
  world.service.LoadFile(std::filesystem::path(KW_SOURCE_DIR) / "testbed/demo/demo_scenario.json");
  Open();

  CConfirmReq& page = dlg->m_confirmReq;
  Rows rows;
  std::wstring caption;
  std::wstring container;
  std::wstring viewerPem;
  ModalAnswerer answerer;
  answerer
      .Then([&](wxDialog& dialog) {
        EXPECT_EQ(dialog.GetName(), "dialog175");
        caption = dialog.GetTitle().ToStdWstring();
        EXPECT_EQ(page.GetDlgItemText(kTitle), LangText(L"244="));
        rows = ListRows(page);
        container = page.m_strOldContainer;
        gui_test::SaveScreenshot(&dialog, "confirm_req_demo_change");
        page.SendCommand(kViewOldCertificate);
        // A run going on holds the page against Escape; the token's removal closes it all the same.
        EXPECT_TRUE(page.m_run.Begin());
        gui_test::PressKey(page.GetDlgItem(kRequestList), WXK_ESCAPE);
        gui_test::PumpEvents();
        EXPECT_TRUE(dialog.IsModal());
        world.bed.Remove(token.serial);
        EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }));
        return gui_test::kLeaveAsEnded;
      })
      .Then([&](wxDialog& viewer) {
        if (auto* shown = dynamic_cast<ui::CertificateViewer*>(&viewer)) viewerPem = shown->GetPem();
        return wxID_OK;
      });
  world.bed.Insert(token.serial);
  ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 0; }));
  ASSERT_TRUE(WaitForNoToken());

  EXPECT_EQ(caption, LangText(L"244="));
  EXPECT_EQ(rows, (Rows{{LangText(L"326=") + L" (*)", L"Nguyen Van An"},
                        {LangText(L"334=") + L" (*)", L"001098765432"},
                        {LangText(L"195="), L"an.nguyen@demo.example"},
                        {LangText(L"221="), L"0912345678"},
                        {LangText(L"234="), L"Hoan Kiem"},
                        {LangText(L"235="), L"Ha Noi"}}));
  EXPECT_EQ(container, L"zel-demo-key");
  EXPECT_EQ(viewerPem, Utf8ToWide(testpki::ToPem(demo.certificate.get())));
  EXPECT_EQ(answerer.Seen().size(), 2u);
}

}  // namespace
