// With the download module refused, the Update button's check says that downloads are off and why,
// before it asks the server anything. The module is refused for real: the test runs again in a child
// process of its own mount namespace, in which the module's folder is one that anyone may write.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/update/update_fixture.h"
#include "update/update_runs.h"

namespace updatetest {
namespace {

namespace fs = std::filesystem;

constexpr char kInTheChild[] = "KW_TEST_DOWNLOAD_MODULE_OPEN";
constexpr int kNoNamespace = 120;  // the child's exit status when it could not have a mount namespace

struct Ran {
  int status = -1;
  std::string output;
};

// This test run again, in a child process in whose mount namespace the download module's folder is a
// memory file system that anyone may write, holding a copy of the module; its exit status and output.
Ran RunWithTheDownloadModuleOpenToOthers(const std::string& test) {
  const fs::path folder = fs::path(KW_DOWNLOAD_MODULE).parent_path();
  const testing_support::TempDir copy;
  fs::copy_file(KW_DOWNLOAD_MODULE, copy / fs::path(KW_DOWNLOAD_MODULE).filename().string());
  const std::string filter = "--gtest_filter=" + test;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return {-1, std::strerror(errno)};
  const pid_t child = fork();
  if (child < 0) return {-1, std::strerror(errno)};
  if (child == 0) {
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("kw-open", folder.c_str(), "tmpfs", 0, "mode=0777") != 0) {
      std::fprintf(stderr, "no mount namespace of its own: %s", std::strerror(errno));
      _exit(kNoNamespace);
    }
    std::error_code error;
    fs::copy(copy.path(), folder, error);
    setenv(kInTheChild, folder.c_str(), 1);
    execl("/proc/self/exe", "downloads-off", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  Ran ran;
  char buffer[4096];
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0) ran.output.append(buffer, static_cast<std::size_t>(got));
    else if (errno != EINTR) break;
  }
  close(ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

class DownloadsOffTest : public UpdateTest {};

TEST_F(DownloadsOffTest, TheUpdateButtonSaysThatDownloadsAreOffAndWhy) {
  const char* openFolder = std::getenv(kInTheChild);
  if (openFolder == nullptr) {
    if (geteuid() != 0) GTEST_SKIP() << "a mount namespace of the test's own takes root";
    const Ran ran = RunWithTheDownloadModuleOpenToOthers("DownloadsOffTest.*");
    if (ran.status == kNoNamespace) GTEST_SKIP() << ran.output;
    EXPECT_EQ(ran.status, 0) << ran.output;
    EXPECT_NE(ran.output.find("[  PASSED  ] 1 test"), std::string::npos) << ran.output;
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
                L"error:Downloads are off, so no update can be looked for: " + fs::path(openFolder).wstring() +
                    L" may be changed by users other than you, so the program does not load its download module from "
                    L"there.",
                Event(L"status:", L"23=")}));
  EXPECT_TRUE(RequestsFor("zel_rar11_v1_mgr_update.exe").empty()) << "the server was asked";
  EXPECT_FALSE(ready);
}

}  // namespace
}  // namespace updatetest
