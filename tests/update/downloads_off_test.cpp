// With the download module refused, the Update button's check says that downloads are off and why,
// before it asks the server anything. The module is refused for real: the test runs again in a child
// process of its own mount namespace, in which the module's folder is one that anyone may write.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/own_mount_namespace.h"
#include "tests/support/temp_dir.h"
#include "tests/update/update_fixture.h"
#include "update/update_runs.h"

namespace updatetest {
namespace {

namespace fs = std::filesystem;

constexpr char kInTheChild[] = "KW_TEST_DOWNLOAD_MODULE_OPEN";

// This test run again, in a child process in whose mount namespace the download module's folder is a
// memory file system that anyone may write, holding a copy of the module. Nothing, and why in skipped,
// when the child cannot have a mount namespace.
std::optional<testing_support::ProgramRun> RunWithTheDownloadModuleOpenToOthers(const std::string& test,
                                                                               std::string& skipped) {
  const testing_support::TempDir spare;
  const auto open = [&]() -> std::string {
    const std::string covered = testing_support::CoverFolderOf(KW_DOWNLOAD_MODULE, 0777, std::nullopt, spare.path());
    if (covered.empty()) setenv(kInTheChild, fs::path(KW_DOWNLOAD_MODULE).parent_path().c_str(), 1);
    return covered;
  };
  return testing_support::RunInOwnMountNamespace({"/proc/self/exe", "--gtest_filter=" + test}, open, skipped);
}

class DownloadsOffTest : public UpdateTest {};

TEST_F(DownloadsOffTest, TheUpdateButtonSaysThatDownloadsAreOffAndWhy) {
  const char* openFolder = std::getenv(kInTheChild);
  if (openFolder == nullptr) {
    if (geteuid() != 0) GTEST_SKIP() << "a mount namespace of the test's own takes root";
    std::string skipped;
    const auto ran = RunWithTheDownloadModuleOpenToOthers("DownloadsOffTest.*", skipped);
    if (!ran) GTEST_SKIP() << skipped;
    EXPECT_EQ(ran->status, 0) << ran->output;
    EXPECT_NE(ran->output.find("[  PASSED  ] 1 test"), std::string::npos) << ran->output;
    return;
  }
  m_environment.SetProduct("InstallLanguageId", "1033");
  PublishVersion("1.0.2.7");
  PublishSignedUpdater();
  RecordingView view;
  update::DownloadSession session;
  std::atomic<bool> ready{false};
  const update::ManualResult result = update::RunManualCheck(session, {base(), "1.0.2.5"}, view, ready);

  EXPECT_EQ(result.size, update::SizeResult::kDownloadsOff);
  EXPECT_EQ(view.events(),
            (std::vector<std::wstring>{
                L"error:Downloads are turned off, so the program cannot check for updates: " +
                    fs::path(openFolder).wstring() +
                    L" may be changed by users other than you, so the program does not load its download module from "
                    L"there.",
                Event(L"status:", L"23=")}));
  EXPECT_TRUE(RequestsFor("zel_rar11_v1_mgr_update.exe").empty()) << "the server was asked";
  EXPECT_FALSE(ready);
}

}  // namespace
}  // namespace updatetest
