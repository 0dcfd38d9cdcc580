// The application's start: one instance per user, and a clear message without the token module.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wx/dialog.h>

#include <csignal>

#include "app/keyward_app.h"
#include "tests/app/app_world.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/support/condition_wait.h"
#include "token/p11_globals.h"
#include "ui/win_types.h"

extern char** environ;

namespace {

using gui_test::ModalAnswerer;

// The program, started as a user would start it (with this test's environment).
class Program {
 public:
  Program() {
    char* argv[] = {const_cast<char*>(KW_APP_PROGRAM), nullptr};
    if (posix_spawn(&m_pid, KW_APP_PROGRAM, nullptr, nullptr, argv, environ) != 0) m_pid = -1;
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
