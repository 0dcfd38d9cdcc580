// Closing the main window: the timer stops, shutdown begins, the module is finalised (which ends the
// slot watcher's wait) and, once the workers are gone, unloaded. Shutdown is one-way for a process:
// each test runs in a process of its own (as CTest runs them); run together, the later ones are skipped.
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <chrono>
#include <filesystem>

#include "app/keyward_app.h"
#include "app/keyward_dlg.h"
#include "platform/temp_folder.h"
#include "tests/app/app_world.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/support/temp_dir.h"
#include "token/p11_globals.h"
#include "token/p11_session.h"
#include "ui/ui_bridge.h"
#include "ui/worker_threads.h"

namespace {

using gui_test::ModalAnswerer;
using gui_test::PumpUntil;

class ShutdownTest : public testing::Test {
 protected:
  void SetUp() override {
    if (ui::IsShuttingDown()) GTEST_SKIP() << "shutdown began in an earlier test of this process";
    world.bed.CreateToken();
  }
  // The window has its token and nothing but the watcher is running.
  bool Settled() {
    return PumpUntil([this] { return world.LogCount("SerialNumber: ") == 1 && ui::RunningWorkerCount() == 1; });
  }

  AppWorld world;
};

TEST_F(ShutdownTest, TheCloseBoxStopsTheTimerAndEndsTheWatchersWait) {
  ASSERT_EQ(P11LoadModule(), 1);
  CKeywardDlg dlg;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& window) {
    EXPECT_TRUE(Settled());
    EXPECT_EQ(dlg.m_nTimer, CKeywardDlg::kTimerId);
    window.Close();
    return gui_test::kLeaveAsEnded;
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_nTimer, 0);
  EXPECT_FALSE(dlg.m_bRunSlotThread->load());
  EXPECT_TRUE(ui::IsShuttingDown());
  EXPECT_TRUE(ui::WaitForWorkers(std::chrono::seconds(5)));
  EXPECT_EQ(world.LogCount("break on C_Finalize call or rv= 0x"), 1);
}

TEST_F(ShutdownTest, EscapeLeavesTheSameWayAndTheModuleIsUnloadedAfterTheWindow) {
  // A deciphered language text left in the private folder (by a run that ended while loading it).
  const std::string leftCopy = GetPrivateTempPath() + "temp.lng";
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& window) {
    EXPECT_TRUE(Settled());
    testing_support::WriteFile(leftCopy, "deciphered text");
    EXPECT_TRUE(g_pkcs11Initialized);
    gui_test::PressKey(&window, WXK_ESCAPE);
    EXPECT_FALSE(window.IsModal());
    return window.IsModal() ? IDCANCEL : gui_test::kLeaveAsEnded;
  });
  std::unique_ptr<wxSingleInstanceChecker> checker;
  EXPECT_EQ(RunKeyward(checker), 0);
  EXPECT_EQ(answerer.Pending(), 0u);
  EXPECT_EQ(ui::RunningWorkerCount(), 0u);
  EXPECT_EQ(world.LogCount("break on C_Finalize call or rv= 0x"), 1);
  EXPECT_EQ(world.LogCount("Successfully UnLoadPKCS11"), 1);
  EXPECT_EQ(m_pFuncList, nullptr);
  EXPECT_FALSE(std::filesystem::exists(leftCopy));
}

}  // namespace
