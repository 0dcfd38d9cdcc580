/*
 * Tests run UpdateController's checks against updaters from the fixture and end them in three
 * ways: by Stop, by a new manual check, or by the controller's destruction. Each test waits for
 * the checks with WaitForChecks or ends the scope, then judges by the view's events, the ready
 * flag and the counted updater transfers. A stalled updater keeps a transfer running until
 * something ends it, and the view's last event "idle" marks that the checks are done.
 */
#include "update/update_controller.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/condition_wait.h"
#include "tests/update/update_fixture.h"

namespace updatetest {
namespace {

class ControllerTest : public UpdateTest {
 protected:
  // The transfers of the updater itself (the size query asks for it after "//").
  std::size_t UpdaterTransfers() const {
    std::size_t count = 0;
    for (const std::string& target : RequestsFor("zel_rar11_v1_mgr_update.exe")) {
      // The size query's address has "//" before the file name, so
      // "/download/tokenV1//zel_rar11_v1_mgr_update.exe" is skipped and
      // "/download/tokenV1/zel_rar11_v1_mgr_update.exe" counts as one transfer.
      count += target.find("//z") == std::string::npos;
    }
    return count;
  }
  // Waits until the updater's transfer has begun; whether it did.
  bool UpdaterTransferBegan() const {
    return testing_support::WaitUntil([this] { return UpdaterTransfers() > 0; });
  }

  RecordingView m_view;
  std::atomic<bool> m_ready{false};
};

TEST_F(ControllerTest, StopEndsARunningManualDownload) {
  PublishVersion("1.0.2.7");
  PublishStalledUpdater();
  update::UpdateController controller(m_view, m_ready, "1.0.2.5");
  controller.StartManualCheck();
  // Waiting for the transfer makes Stop end the download itself rather than the size query.
  ASSERT_TRUE(UpdaterTransferBegan()) << "the updater's transfer did not begin";
  controller.Stop();
  controller.WaitForChecks();
  const auto events = m_view.events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(std::vector<std::wstring>(events.end() - 3, events.end()),
            (std::vector<std::wstring>{Event(L"warning:", L"62="), Event(L"status:", L"23="), L"idle"}));
  EXPECT_FALSE(m_ready);
  EXPECT_FALSE(std::filesystem::exists(PrivateFolder() + "zel_rar11_v1_mgr_update.exe.p7s"));
}

TEST_F(ControllerTest, UpdateButtonEndsARunningAutomaticCheck) {
  PublishVersion("1.0.2.7");
  PublishStalledUpdater();
  update::UpdateController controller(m_view, m_ready, "1.0.2.5");
  controller.StartAutomaticCheck();
  ASSERT_TRUE(UpdaterTransferBegan()) << "the updater's transfer did not begin";

  // The manual check ends the running automatic one; answering No keeps it from starting a second
  // transfer, so only one is counted.
  m_view.AnswerNo();
  controller.StartManualCheck();
  controller.WaitForChecks();
  EXPECT_EQ(UpdaterTransfers(), 1u);  // only the automatic check's, which ended
  EXPECT_FALSE(m_ready);
  EXPECT_EQ(m_view.events().back(), L"idle");
}

TEST_F(ControllerTest, AutomaticCheckTakesOnlyAnHttpsBase) {
  PublishVersion("1.0.2.7");
  PublishSignedUpdater();
  update::UpdateController controller(m_view, m_ready, "1.0.2.5");
  // Not https: the built-in default (the service) is used instead.
  controller.SetBaseUrl(L"http://127.0.0.1:" + std::to_wstring(m_service.port()) + L"/elsewhere/");
  controller.StartAutomaticCheck();
  controller.WaitForChecks();
  EXPECT_TRUE(m_ready);
  EXPECT_TRUE(m_view.events().empty());  // silent
  // Every request went to the service's own folder, none to the "/elsewhere/" address that was
  // set.
  for (const auto& request : m_service.requests()) EXPECT_TRUE(request.target.starts_with("/download/tokenV1/"));
}

TEST_F(ControllerTest, GoingAwayStopsTheCheck) {
  PublishVersion("1.0.2.7");
  PublishStalledUpdater();
  {
    update::UpdateController controller(m_view, m_ready, "1.0.2.5");
    controller.StartAutomaticCheck();
    ASSERT_TRUE(UpdaterTransferBegan()) << "the updater's transfer did not begin";
  }
  EXPECT_FALSE(m_ready);
}

}  // namespace
}  // namespace updatetest
