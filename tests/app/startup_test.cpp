// The application's start: one instance per user, and a clear message without the token module.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wx/dialog.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/keyward_app.h"
#include "tests/app/app_world.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/support/condition_wait.h"
#include "tests/support/temp_dir.h"
#include "token/p11_globals.h"
#include "ui/win_types.h"

extern char** environ;

namespace {

using gui_test::ModalAnswerer;

std::string_view NameOf(std::string_view variable) { return variable.substr(0, variable.find('=')); }

// The program, started as a user would start it: with this test's environment, changed by `changes`
// ("NAME=value" sets a variable, "NAME" takes it out).
class Program {
 public:
  explicit Program(const std::vector<std::string>& changes = {}) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const auto changed = [variable](const std::string& change) { return NameOf(change) == NameOf(*variable); };
      if (std::none_of(changes.begin(), changes.end(), changed)) variables.emplace_back(*variable);
    }
    std::copy_if(changes.begin(), changes.end(), std::back_inserter(variables),
                 [](const std::string& change) { return change.find('=') != std::string::npos; });
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    char* argv[] = {const_cast<char*>(KW_APP_PROGRAM), nullptr};
    if (posix_spawn(&m_pid, KW_APP_PROGRAM, nullptr, nullptr, argv, environment.data()) != 0) m_pid = -1;
  }
  ~Program() {
    if (m_pid <= 0 || Ended()) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }

  bool started() const { return m_pid > 0; }
  bool running() { return !Ended(); }
  // Waits for the end; its exit status, or -1 when it still runs at the suite's guard limit.
  int WaitForExit() { return testing_support::WaitUntil([this] { return Ended(); }) ? m_status : -1; }

 private:
  bool Ended() {
    if (m_ended) return true;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
    m_ended = true;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }

  pid_t m_pid = -1;
  bool m_ended = false;
  int m_status = -1;
};

TEST(StartupTest, ASecondStartEndsAtOnceAndTheFirstRunsOn) {
  AppWorld world;
  world.bed.CreateToken();
  Program first;
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(gui_test::PumpUntil([&] { return world.LogCount("SerialNumber: ") == 1; }));

  Program second;
  ASSERT_TRUE(second.started());
  EXPECT_EQ(second.WaitForExit(), 0);
  EXPECT_TRUE(first.running());
  EXPECT_EQ(world.LogCount("Successfully C_Initialize"), 1);        // the second loaded nothing
}

// The environment and the locale change only while the program's main thread is alone, up to the end
// of the start (its token read): glibc's setenv is not safe beside another thread's getenv. The
// toolkit's start changes both, wx setting G_FILENAME_ENCODING when it is unset, GDK taking
// DESKTOP_STARTUP_ID out and wx switching the character types to learn the system's encoding; the
// watch preloaded into the program records each change with the threads the process has then.
TEST(StartupTest, TheEnvironmentAndTheLocaleChangeOnlyWhileTheMainThreadIsAlone) {
  AppWorld world;
  world.bed.CreateToken();
  const std::filesystem::path changes = world.env.dir() / "environment-changes";
  Program program({"LD_PRELOAD=" KW_ENVIRONMENT_WATCH, "KW_ENVIRONMENT_WATCH_FILE=" + changes.string(),
                   "DESKTOP_STARTUP_ID=keyward-test_TIME0", "G_FILENAME_ENCODING"});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(gui_test::PumpUntil([&] { return world.LogCount("SerialNumber: ") == 1; }));

  const std::string recorded = testing_support::ReadFile(changes);
  for (const char* toolkitChange : {"setenv G_FILENAME_ENCODING ", "unsetenv DESKTOP_STARTUP_ID ", "setlocale category0 "}) {
    EXPECT_NE(recorded.find(toolkitChange), std::string::npos) << "not seen: " << toolkitChange << "\n" << recorded;
  }
  std::istringstream lines(recorded);
  for (std::string line; std::getline(lines, line);) EXPECT_TRUE(line.ends_with(" threads=1")) << line;
}

TEST(StartupTest, WithoutTheTokenModuleTheUserIsToldAndNothingRuns) {
  AppWorld world;
  world.env.Remove("ModulePath");
  ModalAnswerer answerer;
  answerer.Answer(IDOK);
  std::unique_ptr<wxSingleInstanceChecker> checker;
  EXPECT_EQ(RunKeyward(checker), 1);
  ASSERT_EQ(answerer.Seen().size(), 1u);
  EXPECT_EQ(answerer.Seen()[0].name, L"MessageBox");
  EXPECT_EQ(answerer.Seen()[0].text, L"Please setup the middleware of USBToken");
  EXPECT_FALSE(g_pkcs11Initialized);
}

}  // namespace
