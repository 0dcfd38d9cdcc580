#include "update/update_page.h"

#include <gtest/gtest.h>

#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_capture.h"
#include "tests/update/update_fixture.h"
#include "ui/action_button.h"
#include "ui/progress_ctrl.h"
#include "update/own_version.h"

namespace updatetest {
namespace {

using gui_test::ModalAnswerer;
using gui_test::PumpUntil;

class UpdatePageTest : public UpdateTest {
 protected:
  UpdatePageTest() {
    m_page.Create(m_window.panel());
    m_page.MoveWindow(wxRect(0, 0, 600, 400));
    m_page.ShowWindow(true);
  }

  bool ButtonsIdle() const {
    return m_page.IsItemEnabled(153) && !m_page.IsItemEnabled(157) && !m_page.IsItemEnabled(124);
  }
  bool ButtonsRunning() const {
    return !m_page.IsItemEnabled(153) && m_page.IsItemEnabled(157) && m_page.IsItemEnabled(124);
  }
  // The page's own version is the build's, here written with all four parts (as "1.0.0.0", which
  // passes the published text's check where "1.0" would not); revisionsLater counts up from it.
  static std::string OwnVersionPlus(int revisionsLater) {
    const update::FileVersion own = update::OwnFileVersion();
    return std::to_string(own.major) + '.' + std::to_string(own.minor) + '.' + std::to_string(own.build) + '.' +
           std::to_string(own.revision + revisionsLater);
  }

  gui_test::ScratchWindow m_window{gui_test::ScratchWindow::Role::MainWindow, wxSize(620, 420), "ZEL Keyward 1.0"};
  CUpdate m_page;
};

TEST_F(UpdatePageTest, OpensWithItsTextsAndIdleButtons) {
  const struct {
    int id;
    const wchar_t* key;
  } texts[] = {{1121, L"16="}, {151, L"16="}, {154, L"17="},  {155, L"18="},  {156, L"20="},
               {158, L"21="},  {159, L"19="}, {153, L"157="}, {157, L"158="}, {124, L"151="}};
  for (const auto& text : texts) EXPECT_EQ(m_page.GetDlgItemText(text.id), LangText(text.key)) << text.id;
  EXPECT_TRUE(m_page.IsItemVisible(1121));
  EXPECT_FALSE(m_page.IsItemVisible(151));
  EXPECT_NE(m_page.GetItem<CProgressCtrl>(160), nullptr);
  EXPECT_TRUE(ButtonsIdle());
  EXPECT_FALSE(m_page.GetItem<CActionButton>(153)->IsCancelLike());
  EXPECT_TRUE(m_page.GetItem<CActionButton>(157)->IsCancelLike());
  EXPECT_TRUE(m_page.GetItem<CActionButton>(124)->IsCancelLike());
  EXPECT_TRUE(m_page.PreTranslateMessage({WM_KEYDOWN, VK_ESCAPE, 153}));  // Escape is swallowed
  EXPECT_FALSE(m_page.PreTranslateMessage({WM_KEYDOWN, 'A', 153}));
  EXPECT_FALSE(m_page.m_bUpdateReady);
  gui_test::SaveScreenshot(m_window.frame(), "update_page");
}

// The updater's size shows in whole kilobytes, one for an updater of a few hundred bytes (as the
// demo's is); the bar is empty while the check runs and full once the updater is downloaded and
// verified. The second run starts where the first left the page.
TEST_F(UpdatePageTest, UpdateButtonAsksDownloadsAndReports) {
  const struct {
    const char* name;
    std::string updater;
    std::wstring size;
  } cases[] = {
      {"a program", MarkerProgram(), std::to_wstring(MarkerProgram().size() / 1024) + L"  KB"},
      {"300 bytes", std::string(300, 'u'), L"1  KB"},
  };
  ASSERT_GE(MarkerProgram().size(), 1024u);
  const auto* bar = m_page.GetItem<CProgressCtrl>(160);
  ASSERT_NE(bar, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PublishVersion(OwnVersionPlus(1));
    PublishUpdater(c.updater, PublisherSignature(c.updater));
    ModalAnswerer answerer;
    answerer.Answer(IDYES).Answer(IDOK);
    m_page.SendCommand(153);
    EXPECT_TRUE(ButtonsRunning());
    EXPECT_EQ(bar->GetPos(), 0);
    ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 0 && ButtonsIdle(); }));
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[0].title, LangText(L"90="));
    EXPECT_EQ(answerer.Seen()[0].text, LangFormat(lang_format::kUpdateQuestion, "zel_rar11_v1_mgr.exe"));
    EXPECT_EQ(answerer.Seen()[1].text, LangText(L"61="));
    EXPECT_EQ(m_page.GetDlgItemText(158), c.size);
    EXPECT_EQ(m_page.GetDlgItemText(159), LangText(L"61="));
    EXPECT_EQ(bar->GetPos(), 100);
    EXPECT_TRUE(m_page.m_bUpdateReady);
  }
}

TEST_F(UpdatePageTest, NoNewerVersionIsSaid) {
  PublishVersion(OwnVersionPlus(0));
  PublishSignedUpdater();
  ModalAnswerer answerer;
  answerer.Answer(IDOK);
  m_page.SendCommand(153);
  ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 0 && ButtonsIdle(); }));
  ASSERT_EQ(answerer.Seen().size(), 1u);
  EXPECT_EQ(answerer.Seen()[0].text, LangText(L"63="));
  EXPECT_EQ(m_page.GetDlgItemText(158), LangText(L"22="));
  EXPECT_EQ(m_page.GetDlgItemText(159), LangText(L"19="));
  EXPECT_FALSE(m_page.m_bUpdateReady);
}

TEST_F(UpdatePageTest, StopEndsTheDownload) {
  PublishVersion(OwnVersionPlus(1));
  PublishSignedUpdater(std::chrono::milliseconds(100));
  ModalAnswerer answerer;
  answerer.Answer(IDYES).Answer(IDOK);
  m_page.SendCommand(153);
  ASSERT_TRUE(PumpUntil([&] { return RequestsFor("zel_rar11_v1_mgr_update.exe").size() == 2; }));
  m_page.SendCommand(157);
  EXPECT_TRUE(ButtonsIdle());
  ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 0; }));
  EXPECT_EQ(answerer.Seen()[1].text, LangText(L"62="));
  ASSERT_TRUE(PumpUntil([&] { return m_page.GetDlgItemText(159) == LangText(L"23="); }));
  EXPECT_TRUE(ButtonsIdle());
  EXPECT_FALSE(m_page.m_bUpdateReady);
  EXPECT_EQ(m_page.GetItem<CProgressCtrl>(160)->GetPos(), 0);  // the download did not end
}

// A server that answers but has no updater (404) works: the page says the update could not be had,
// not that the connection should be checked.
TEST_F(UpdatePageTest, AMissingUpdaterEndsAtTheSizeWithoutBlamingTheConnection) {
  PublishVersion(OwnVersionPlus(1));  // no updater: 404
  ModalAnswerer answerer;
  answerer.Answer(IDOK);
  m_page.SendCommand(153);
  ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 0 && ButtonsIdle(); }));
  EXPECT_EQ(answerer.Seen()[0].text, LangText(L"62="));
  EXPECT_EQ(m_page.GetDlgItemText(159), LangText(L"23="));
}

TEST_F(UpdatePageTest, AutomaticCheckIsSilent) {
  PublishVersion(OwnVersionPlus(1));
  PublishSignedUpdater();
  ModalAnswerer answerer;  // no answers: any box would fail the test
  m_page.SetBaseUrl(L"");
  EXPECT_EQ(m_page.StartAutoUpdateCheck(), 0);
  ASSERT_TRUE(PumpUntil([&] { return m_page.m_bUpdateReady.load(); }));
  EXPECT_TRUE(answerer.Seen().empty());
  EXPECT_TRUE(ButtonsIdle());
  EXPECT_EQ(m_page.GetDlgItemText(159), LangText(L"19="));
}

}  // namespace
}  // namespace updatetest
