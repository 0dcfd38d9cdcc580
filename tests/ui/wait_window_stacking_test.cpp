// The wait window and the questions asked while it stands, as a window manager (openbox on the test's
// display) stacks them: the question always shows above the wait window, whether that showed before the
// question or its show time comes while the question is open, and the wait window shows again once the
// question has closed; a wait for a page's own run stays above the page whatever is clicked, after a
// question too; the window manager offers neither a minimise nor a maximise box on message boxes or on
// the wait window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/gate.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_manager.h"
#include "tests/ui/test_dialogs.h"
#include "ui/input_block.h"
#include "ui/message_box.h"
#include "ui/wait_dialog.h"
#include "ui/worker_threads.h"

namespace {

using gui_test::IsShownAbove;
using gui_test::OffersMinimiseOrMaximise;
using gui_test::PumpUntil;

constexpr wchar_t kWaitCaption[] = L"Waiting for the test";
constexpr wchar_t kBoxCaption[] = L"A question for the test";
constexpr wchar_t kPopupCaption[] = L"A prompt for the test";

bool IsOnScreen(const std::wstring& title) {
  const std::vector<std::wstring> shown = gui_test::ShownWindowsBottomToTop();
  return std::find(shown.begin(), shown.end(), title) != shown.end();
}

// The two points of the page's client area farthest from the wait window (with its frame) as the window
// manager shows them now, if it leaves them uncovered: a click there reaches the page, not the wait
// window or its frame, however the window manager has placed the wait window.
std::vector<wxPoint> PointsOfThePageBesideTheWait(wxWindow& page) {
  std::vector<wxPoint> points;
  const std::optional<wxRect> wait = gui_test::FramedRectOf(kWaitCaption);
  if (!wait || !PumpUntil([&page] { return gui_test::IsShownByServer(page); })) return points;
  const auto distance = [&](const wxPoint& point) {
    const wxPoint at = page.ClientToScreen(point);
    const int dx = std::max({wait->GetLeft() - at.x, at.x - wait->GetRight(), 0});
    const int dy = std::max({wait->GetTop() - at.y, at.y - wait->GetBottom(), 0});
    return std::max(dx, dy);
  };
  const wxSize size = page.GetClientSize();
  for (const wxPoint point : {wxPoint(5, 5), wxPoint(size.x - 5, size.y - 5), wxPoint(size.x - 5, 5),
                              wxPoint(5, size.y - 5), wxPoint(size.x / 2, 5), wxPoint(size.x / 2, size.y - 5)}) {
    if (distance(point) > 0) points.push_back(point);
  }
  std::ranges::stable_sort(points, std::greater<>(), distance);
  if (points.size() > 2) points.resize(2);
  return points;
}

class WaitWindowStackingTest : public testing::Test {
 protected:
  void TearDown() override {
    // A test that failed half-way lets its workers go all the same.
    ask.Open();
    done.Open();
    EXPECT_TRUE(PumpUntil([] { return ui::RunningWorkerCount() == 0; })) << "the worker did not end";
  }

  gui_test::Gate ask;   // the worker asks its question
  gui_test::Gate done;  // the worker's wait ends

  gui_test::WindowManager windowManager;
  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow};
};

TEST_F(WaitWindowStackingTest, AQuestionShowsAboveTheWaitWindowWhichShowsAgainAfterIt) {
  ASSERT_TRUE(windowManager.running());
  ui_test::RecordingPopup popup;
  popup.onInit = [](ui_test::RecordingPopup& dialog) { dialog.SetWindowText(kPopupCaption); };
  const struct {
    const char* name;
    std::wstring title;
    std::function<void()> ask;  // on the worker, until answered
    bool waitShownFirst;
  } cases[] = {
      {"a message box after the wait window showed", kBoxCaption,
       [] { ui::MessageBox(nullptr, L"Go on?", kBoxCaption, MB_OK | MB_ICONINFORMATION); }, true},
      {"a message box before the wait window's show time", kBoxCaption,
       [] { ui::MessageBox(nullptr, L"Go on?", kBoxCaption, MB_OK | MB_ICONINFORMATION); }, false},
      {"a prompt after the wait window showed", kPopupCaption, [&popup] { popup.DoModal(); }, true},
      {"a prompt before the wait window's show time", kPopupCaption, [&popup] { popup.DoModal(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ask.Close();
    done.Close();
    std::atomic<bool> answered{false};
    ASSERT_TRUE(ui::StartWorker("wait and ask", [&] {
      int cancel = 1;
      CWaitDialog wait(&cancel, L"Please wait", kWaitCaption);
      ask.Pass();
      c.ask();
      answered = true;
      done.Pass();
    }));
    if (c.waitShownFirst) {
      EXPECT_TRUE(PumpUntil([] { return IsOnScreen(kWaitCaption); })) << "the wait window did not show";
    }
    bool questionOnScreen = false;
    bool waitAbove = true;
    bool questionOffersBoxes = true;
    gui_test::ModalAnswerer answerer;
    answerer.Then([&](wxDialog&) {
      questionOnScreen = PumpUntil([&] { return IsOnScreen(c.title); });
      // Long enough for a wait window's delayed show to come.
      gui_test::PumpEvents(3 * CWaitDialog::kShowDelay);
      waitAbove = IsShownAbove(kWaitCaption, c.title);
      questionOffersBoxes = OffersMinimiseOrMaximise(c.title);
      return IDOK;
    });
    ask.Open();
    EXPECT_TRUE(PumpUntil([&] { return answered.load(); })) << "the question was not answered";
    EXPECT_TRUE(questionOnScreen) << "the question did not show";
    EXPECT_FALSE(waitAbove) << "the wait window stood above the question";
    if (c.title == kBoxCaption) {
      EXPECT_FALSE(questionOffersBoxes) << "the message box offers minimise or maximise";
    }
    EXPECT_TRUE(PumpUntil([] { return IsOnScreen(kWaitCaption); })) << "the wait window did not show again";
    EXPECT_FALSE(OffersMinimiseOrMaximise(kWaitCaption)) << "the wait window offers minimise or maximise";
    done.Open();
    EXPECT_TRUE(PumpUntil([] { return ui::RunningWorkerCount() == 0 && !IsOnScreen(kWaitCaption); }))
        << "the wait did not end";
  }
}

// Another worker's wait that begins while a question is open (a token put in while a message box waits
// for OK) stands aside until the question has closed, then shows.
TEST_F(WaitWindowStackingTest, AnotherWorkersWaitBegunDuringAQuestionShowsOnlyAfterIt) {
  ASSERT_TRUE(windowManager.running());
  std::atomic<bool> answered{false};
  ASSERT_TRUE(ui::StartWorker("ask", [&] {
    ui::MessageBox(nullptr, L"Go on?", kBoxCaption, MB_OK | MB_ICONINFORMATION);
    answered = true;
  }));
  bool questionOnScreen = false;
  bool waitOnScreen = true;
  gui_test::ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    questionOnScreen = PumpUntil([&] { return IsOnScreen(kBoxCaption); });
    EXPECT_TRUE(ui::StartWorker("wait", [&] {
      int cancel = 1;
      CWaitDialog wait(&cancel, L"Please wait", kWaitCaption);
      done.Pass();
    }));
    // Long enough for the wait window's delayed show to come.
    gui_test::PumpEvents(3 * CWaitDialog::kShowDelay);
    waitOnScreen = IsOnScreen(kWaitCaption);
    return IDOK;
  });
  EXPECT_TRUE(PumpUntil([&] { return answered.load(); })) << "the question was not answered";
  EXPECT_TRUE(questionOnScreen) << "the question did not show";
  EXPECT_FALSE(waitOnScreen) << "the other worker's wait window showed while the question was open";
  EXPECT_TRUE(PumpUntil([] { return IsOnScreen(kWaitCaption); })) << "the wait window did not show after the question";
  done.Open();
  EXPECT_TRUE(PumpUntil([] { return ui::RunningWorkerCount() == 0 && !IsOnScreen(kWaitCaption); }))
      << "the wait did not end";
}

// A page waits for its own run (its input held back, as while a registration form's request goes to the
// service): the wait window stays above the page whatever the holder clicks: the page itself, however
// often, or, after a question asked during the run and answered (the issued certificate's confirmation
// during a renewal's), the main window's frame (its close box, where the window manager raises the main
// window with the windows it owns as it takes the click, and its caption).
TEST_F(WaitWindowStackingTest, TheWaitWindowStaysAboveThePageItWaitsForWhateverIsClicked) {
  ASSERT_TRUE(windowManager.running());
  const struct {
    const char* name;
    bool questionFirst;  // asked and answered before the clicks; the clicks then go to the main window
  } cases[] = {{"the page clicked", false}, {"a question answered, then the main window's frame clicked", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ask.Close();
    done.Close();
    ui_test::RecordingPopup page;
    page.onInit = [](ui_test::RecordingPopup& dialog) { dialog.SetWindowText(kPopupCaption); };
    bool waitShown = false;
    std::vector<bool> waitAboveAfterClicks;
    gui_test::ModalAnswerer answerer;
    answerer.Then([&](wxDialog& window) {
      EXPECT_TRUE(PumpUntil([] { return IsOnScreen(kPopupCaption); })) << "the page did not show";
      const ui::InputBlock run(&window);
      EXPECT_TRUE(ui::StartWorker("page's run", [&] {
        int cancel = 1;
        CWaitDialog wait(&cancel, L"Please wait", kWaitCaption);
        if (c.questionFirst) {
          ask.Pass();
          ui::MessageBox(nullptr, L"Go on?", kBoxCaption, MB_OK | MB_ICONINFORMATION);
        }
        done.Pass();
      }));
      waitShown = PumpUntil([] { return IsOnScreen(kWaitCaption); });
      if (c.questionFirst) {
        ask.Open();
        waitShown = PumpUntil([&] { return answerer.Pending() == 0 && IsShownAbove(kWaitCaption, kPopupCaption); });
        for (const gui_test::FramePart part : {gui_test::FramePart::CloseBox, gui_test::FramePart::Caption}) {
          EXPECT_TRUE(gui_test::ClickOnFrame(main.frame()->GetTitle().ToStdWstring(), part))
              << "the window manager did not answer";
          waitAboveAfterClicks.push_back(IsShownAbove(kWaitCaption, kPopupCaption));
        }
      } else {
        const std::vector<wxPoint> points = PointsOfThePageBesideTheWait(window);
        EXPECT_EQ(points.size(), 2u) << "the wait window covers the page";
        for (const wxPoint point : points) {
          gui_test::ClickAt(&window, point);
          EXPECT_TRUE(gui_test::SyncWithWindowManager()) << "the window manager did not answer";
          waitAboveAfterClicks.push_back(IsShownAbove(kWaitCaption, kPopupCaption));
        }
      }
      done.Open();
      EXPECT_TRUE(PumpUntil([] { return ui::RunningWorkerCount() == 0; })) << "the run did not end";
      return IDOK;
    });
    if (c.questionFirst) answerer.Answer(IDOK);
    EXPECT_EQ(page.DoModal(), IDOK);
    EXPECT_TRUE(waitShown) << "the wait window did not show above the page";
    EXPECT_EQ(waitAboveAfterClicks, (std::vector<bool>{true, true})) << "a click put the page above the wait window";
  }
}

}  // namespace
