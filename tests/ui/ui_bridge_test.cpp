#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/gate.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/test_app.h"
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
  EXPECT_TRUE(gui_test::PumpUntil([&done] { return done.load(); })) << "the worker did not end";
  EXPECT_TRUE(ui::WaitForWorkers(gui_test::kConditionLimit)) << "the worker's thread did not end";
}

// Stands for what a posted call captures (a page's run, say): each copy is one more owner of it, a
// moved-from one none. Counts the owners given up off the UI thread: any of them could be the last.
class Share {
 public:
  explicit Share(std::atomic<int>& givenUpOffUi) : m_givenUpOffUi(&givenUpOffUi) {}
  Share(const Share& other) : m_givenUpOffUi(other.m_givenUpOffUi) {}
  Share(Share&& other) noexcept : m_givenUpOffUi(std::exchange(other.m_givenUpOffUi, nullptr)) {}
  Share& operator=(const Share&) = delete;
  ~Share() {
    if (m_givenUpOffUi && !ui::IsUiThread()) ++*m_givenUpOffUi;
  }

 private:
  std::atomic<int>* m_givenUpOffUi;
};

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

// A worker that posts a call keeps no share of what the call captured: had it one, the UI thread could
// run the call and give its own up first, and what the UI owns would go on the worker. The UI thread
// handles each post before the worker goes on, the order in which that share would be the last.
TEST(UiBridgeTest, WhatAPostedCallCapturedIsGivenUpOnTheUiThreadOnly) {
  const struct {
    const char* name;
    void (*post)(std::function<void()>);
  } posts[] = {{"RunOnUi", ui::RunOnUi}, {"RunOnUiForCleanup", ui::RunOnUiForCleanup}};
  for (const auto& post : posts) {
    SCOPED_TRACE(post.name);
    std::atomic<int> givenUpOffUi{0};
    std::atomic<bool> ran{false};
    RunWorker([&] {
      const gui_test::PostsHandledFirst handledFirst;
      post.post([share = Share(givenUpOffUi), &ran] { ran = true; });
    });
    EXPECT_TRUE(gui_test::PumpUntil([&ran] { return ran.load(); })) << "the posted call did not run";
    EXPECT_EQ(givenUpOffUi, 0);
  }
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

// The wait for the workers at shutdown gives up at its limit: a worker that does not end (held here
// until the test lets it go) cannot hold the program's exit.
TEST(UiBridgeTest, ShutdownWaitsForWorkersABoundedTime) {
  gui_test::Gate release;
  ASSERT_TRUE(ui::StartWorker("held", [&release] { release.Pass(); }));
  EXPECT_EQ(ui::RunningWorkerCount(), 1u);
  EXPECT_FALSE(ui::WaitForWorkers(std::chrono::milliseconds(100)));
  EXPECT_EQ(ui::RunningWorkerCount(), 1u);
  release.Open();
  EXPECT_TRUE(ui::WaitForWorkers(gui_test::kConditionLimit)) << "the released worker did not end";
  EXPECT_EQ(ui::RunningWorkerCount(), 0u);
}
