// Shutdown is one-way for a process: each test here begins it, so each runs in a process of its own
// (as CTest runs them); run together in one process, the later ones are skipped.
#include <gtest/gtest.h>
#include <wx/toplevel.h>

#include <atomic>
#include <thread>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/gate.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/wait_window.h"
#include "tests/support/condition_wait.h"
#include "tests/ui/test_dialogs.h"
#include "ui/message_box.h"
#include "ui/ui_bridge.h"
#include "ui/wait_dialog.h"
#include "ui/worker_threads.h"

namespace {

class ShutdownTest : public testing::Test {
 protected:
  void SetUp() override {
    if (ui::IsShuttingDown()) GTEST_SKIP() << "shutdown began in an earlier test of this process";
  }

  void TearDown() override {
    // A test that failed half-way lets its worker go all the same.
    leave.Open();
    EXPECT_TRUE(ui::WaitForWorkers(gui_test::kConditionLimit)) << "a worker did not end";
  }

  gui_test::Gate leave;  // a worker's wait ends

  gui_test::ScratchWindow window{gui_test::ScratchWindow::Role::MainWindow};
  wxFrame* main = window.frame();
};

}  // namespace

TEST_F(ShutdownTest, AWorkerWaitingOnTheUiIsReleasedWhenShutdownBegins) {
  std::atomic<bool> aboutToWait{false};
  std::atomic<int> result{0};
  std::atomic<bool> ranOnUi{false};
  ASSERT_TRUE(ui::StartWorker("waits", [&] {
    aboutToWait = true;
    result = ui::RunOnUiAndWait([&ranOnUi] {
      ranOnUi = true;
      return IDOK;
    });
  }));
  // The UI thread does not run events here: it is busy shutting down. (Whether the worker is inside its
  // wait or just before it, the wait returns IDCANCEL once shutdown has begun.)
  ASSERT_TRUE(testing_support::WaitUntil([&aboutToWait] { return aboutToWait.load(); })) << "the worker did not start";
  // Nothing but shutdown can end the worker's wait now.
  ui::BeginShutdown();
  EXPECT_TRUE(ui::WaitForWorkers(gui_test::kConditionLimit)) << "shutdown did not release the waiting worker";
  EXPECT_EQ(result, IDCANCEL);
  gui_test::PumpEvents();
  EXPECT_FALSE(ranOnUi);  // the call that was waiting never runs
}

TEST_F(ShutdownTest, OnceShutdownHasBegunNothingNewReachesTheUi) {
  ui::BeginShutdown();
  std::atomic<int> modal{0};
  std::atomic<int> box{0};
  std::atomic<bool> posted{false};
  ui_test::RecordingPopup popup;
  std::thread worker([&] {
    modal = popup.DoModal();
    box = ui::MessageBox(nullptr, L"text", L"caption", MB_OK);
    ui::RunOnUi([&posted] { posted = true; });
    {
      int flag = 1;
      CWaitDialog wait(&flag, nullptr, nullptr);
      EXPECT_EQ(CWaitDialog::PumpMessages(), 0);
    }
  });
  worker.join();
  gui_test::PumpEvents();
  EXPECT_EQ(modal, IDCANCEL);
  EXPECT_EQ(box, IDCANCEL);
  EXPECT_FALSE(posted);
  EXPECT_TRUE(popup.events.empty());
  EXPECT_EQ(gui_test::ShownWaitWindow(), nullptr);
  EXPECT_TRUE(main->IsThisEnabled());
  EXPECT_FALSE(ui::StartWorker("late", [] {}));
  EXPECT_EQ(popup.DoModal(), IDCANCEL);  // on the UI thread too
}

TEST_F(ShutdownTest, APopupOpenForAWorkerEndsAsCancelAndTheWorkerGoesOn) {
  ui_test::RecordingPopup popup;
  gui_test::ModalAnswerer answerer;
  answerer.Then([&popup](wxDialog&) {
    // The program closes: shutdown begins and the open popups are cancelled.
    ui::BeginShutdown();
    popup.ShowWindow(false);
    popup.OnCancel();
    return gui_test::kLeaveAsEnded;
  });
  std::atomic<int> code{0};
  ASSERT_TRUE(ui::StartWorker("modal", [&popup, &code] { code = popup.DoModal(); }));
  EXPECT_TRUE(gui_test::PumpUntil([&code] { return code != 0; })) << "the popup did not end";
  EXPECT_EQ(code, IDCANCEL);
  EXPECT_TRUE(ui::WaitForWorkers(gui_test::kConditionLimit)) << "the worker did not end";
}

TEST_F(ShutdownTest, AWaitWindowLeftStandingIsClosedWhenTheUiGetsToIt) {
  std::atomic<bool> shown{false};
  ASSERT_TRUE(ui::StartWorker("wait", [&] {
    CWaitDialog wait(nullptr, nullptr, nullptr);
    shown = true;
    leave.Pass();
  }));
  ASSERT_TRUE(gui_test::PumpUntil([&shown] { return shown.load(); })) << "the worker did not begin its wait";
  EXPECT_TRUE(gui_test::PumpUntil([] { return gui_test::ShownWaitWindow() != nullptr; })) << "the wait window did not show";
  EXPECT_FALSE(main->IsThisEnabled());

  ui::BeginShutdown();
  leave.Open();
  EXPECT_TRUE(ui::WaitForWorkers(gui_test::kConditionLimit)) << "the worker did not end";
  EXPECT_TRUE(gui_test::PumpUntil([] { return gui_test::ShownWaitWindow() == nullptr; })) << "the wait window was left standing";
  EXPECT_TRUE(main->IsThisEnabled());
}
