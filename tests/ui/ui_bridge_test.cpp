#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/ui/test_dialogs.h"
#include "ui/ui_bridge.h"
#include "ui/worker_threads.h"

namespace {

// Runs body on a worker and the UI until it has ended.
void RunWorker(std::function<void()> body) {
  std::atomic<bool> done{false};
  ASSERT_TRUE(ui::StartWorker("test", [&done, body = std::move(body)] {
    body();
    done = true;
  }));
  EXPECT_TRUE(gui_test::PumpUntil([&done] { return done.load(); }));
  EXPECT_TRUE(ui::WaitForWorkers(std::chrono::seconds(5)));
}

}  // namespace

TEST(UiBridgeTest, AWorkersCallRunsOnTheUiThreadAndReturnsItsResult) {
  std::string result;
  bool ranOnUi = false;
  RunWorker([&] {
    EXPECT_FALSE(ui::IsUiThread());
    result = ui::RunOnUiAndWait([&ranOnUi] {
      ranOnUi = ui::IsUiThread();
      return std::string("from the UI");
    });
  });
  EXPECT_EQ(result, "from the UI");
  EXPECT_TRUE(ranOnUi);
  // On the UI thread the call runs at once.
  EXPECT_EQ(ui::RunOnUiAndWait([] { return 5; }), 5);
}

TEST(UiBridgeTest, PostedCallsRunInTheirOrder) {
  std::vector<int> order;
  RunWorker([&order] {
    for (int i = 0; i < 20; ++i) ui::RunOnUi([&order, i] { order.push_back(i); });
    ui::RunOnUiAndWait([] {});
  });
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
}

TEST(UiBridgeTest, AnExceptionOnTheUiThreadReachesTheWorker) {
  std::string caught;
  RunWorker([&caught] {
    try {
      ui::RunOnUiAndWait([]() -> int { throw std::runtime_error("no window"); });
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
  });
  EXPECT_EQ(caught, "no window");
}

TEST(UiBridgeTest, AModalDialogRunForAWorkerReturnsItsEndCode) {
  ui_test::RecordingPopup popup;
  bool initOnUi = false;
  popup.onInit = [&initOnUi](ui_test::RecordingPopup&) { initOnUi = ui::IsUiThread(); };
  gui_test::ModalAnswerer answerer;
  answerer.Then([&popup](wxDialog&) {
    popup.SetDlgItemText(101, L"answer");
    return IDOK;
  });
  int code = 0;
  RunWorker([&popup, &code] { code = popup.DoModal(); });
  EXPECT_EQ(code, IDOK);
  EXPECT_TRUE(initOnUi);
  EXPECT_FALSE(popup.IsWindow());
}

TEST(UiBridgeTest, ShutdownWaitsForWorkersABoundedTime) {
  std::atomic<bool> release{false};
  ASSERT_TRUE(ui::StartWorker("slow", [&release] {
    // Held until the test lets go, 20 s at most.
    for (int i = 0; i < 20000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }));
  EXPECT_EQ(ui::RunningWorkerCount(), 1u);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ui::WaitForWorkers(std::chrono::milliseconds(100)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  release = true;
  EXPECT_TRUE(ui::WaitForWorkers(std::chrono::seconds(5)));
  EXPECT_EQ(ui::RunningWorkerCount(), 0u);
}
