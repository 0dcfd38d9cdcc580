// The demo's software update runs the update page's whole way: the demo service publishes a version
// newer than the program's own with an updater signed by the demo's publisher; the manual check asks,
// downloads and verifies it, the timer starts it, and it reports that it ran.
#include "testbed/demo/demo_update.h"

#include <gtest/gtest.h>

#include "tests/support/condition_wait.h"
#include "tests/update/update_fixture.h"
#include "update/own_version.h"
#include "update/update_runs.h"
#include "update/updater_file.h"
#include "update/version_rules.h"

namespace updatetest {
namespace {

TEST_F(UpdateTest, TheDemosUpdateIsNewerVerifiedStartedAndReportsThatItRan) {
  const demo::DemoUpdate made = demo::MakeDemoUpdate(m_environment.dir() / "demo-update");
  EXPECT_TRUE(update::PassesVersionTextCheck(made.version)) << made.version;
  EXPECT_EQ(update::CompareVersions(update::GetOwnVersionText(), made.version), update::kRemoteNewer) << made.version;

  m_service.Reset();
  m_service.LoadFile(made.scenario);
  m_environment.Set("PublisherCertificatePath", made.publisherCertificate.string());

  RecordingView view;
  update::DownloadSession session;
  std::atomic<bool> ready{false};
  const update::ManualResult result =
      update::RunManualCheck(session, {base(), update::GetOwnVersionText()}, view, ready);
  EXPECT_EQ(result.size, update::SizeResult::kKnown);
  ASSERT_EQ(result.check, update::CheckResult::kDownloaded) << "the demo's updater verifies";
  EXPECT_EQ(view.events().back(), Event(L"info:", L"61="));

  ASSERT_TRUE(update::StartUpdaterWhenReady(ready));
  const std::string report = testing_support::AwaitFileEndingWith(made.report, "installs nothing.\n");
  EXPECT_NE(report.find("The demo's updater to version " + made.version + " ran; it installs nothing."), std::string::npos)
      << "the updater reported nothing: " << report;

  // Asked for again by the next run: the same update, the report kept.
  const demo::DemoUpdate again = demo::MakeDemoUpdate(m_environment.dir() / "demo-update");
  EXPECT_EQ(testing_support::ReadFile(again.report), report);
  EXPECT_EQ(testing_support::ReadFile(again.publisherCertificate), testing_support::ReadFile(made.publisherCertificate));
  EXPECT_EQ(testing_support::ReadFile(again.scenario), testing_support::ReadFile(made.scenario));
}

}  // namespace
}  // namespace updatetest
