#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <array>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/gate.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_capture.h"
#include "tests/gui_support/wait_window.h"
#include "tests/support/condition_wait.h"
#include "tests/ui/test_dialogs.h"
#include "ui/input_block.h"
#include "ui/main_window.h"
#include "ui/progress_ctrl.h"
#include "ui/wait_dialog.h"
#include "ui/worker_threads.h"

namespace {

// The wait window once it shows (a worker's shows after its delay), or nullptr when none comes.
wxWindow* AwaitWaitWindow() {
  gui_test::PumpUntil([] { return gui_test::ShownWaitWindow() != nullptr; });
  return gui_test::ShownWaitWindow();
}

// A worker's step the test waits for, and the go-ahead it gives back.
class Steps {
 public:
  void Reach(int step) { m_reached = step; }
  // Worker side: holds until the test lets it go past this step.
  void AwaitGo(int step) const { m_go.at(step - 1).Pass(); }
  // Test side: runs the UI until the worker reached the step, then once more, so that what the worker
  // posted to its window before the step has reached it.
  bool Reached(int step) const {
    const bool reached = gui_test::PumpUntil([this, step] { return m_reached >= step; });
    gui_test::PumpEvents();
    return reached;
  }
  void Go(int step) { m_go.at(step - 1).Open(); }
  // Lets the worker past every step (a test that failed half-way).
  void GoAll() {
    for (gui_test::Gate& go : m_go) go.Open();
  }

 private:
  std::atomic<int> m_reached{0};
  std::array<gui_test::Gate, 3> m_go;
};

// The workers close their windows through the UI thread, so the test runs the UI while it waits.
bool WorkersEnded() {
  return gui_test::PumpUntil([] { return ui::RunningWorkerCount() == 0; });
}

class WaitDialogTest : public testing::Test {
 protected:
  void TearDown() override {
    steps.GoAll();
    secondSteps.GoAll();
    EXPECT_TRUE(WorkersEnded()) << "a worker did not end";
  }

  gui_test::ScratchWindow window{gui_test::ScratchWindow::Role::MainWindow};
  wxFrame* main = window.frame();
  Steps steps;
  Steps secondSteps;  // a second worker's
};

}  // namespace

// The program runs its main window modally. That run asks the holder nothing: a worker's wait begun
// while nothing else stands does not stand aside for it, and shows after its delay.
TEST(WaitDialogOverModalMainWindowTest, AWorkersWaitShowsOverTheMainWindowsModalRun) {
  ui_test::RecordingPopup mainWindow;
  mainWindow.onInit = [](ui_test::RecordingPopup& dialog) { ui::SetMainWindow(dialog.GetWindow()); };
  gui_test::Gate done;
  bool shown = false;
  gui_test::ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    EXPECT_TRUE(ui::StartWorker("wait", [&] {
      int flag = 1;
      CWaitDialog wait(&flag, nullptr, nullptr);
      done.Pass();
    }));
    shown = AwaitWaitWindow() != nullptr;
    done.Open();
    EXPECT_TRUE(WorkersEnded());
    return IDCANCEL;
  });
  EXPECT_EQ(mainWindow.DoModal(nullptr), IDCANCEL);
  EXPECT_TRUE(shown) << "the wait window did not show over the main window";
}

TEST_F(WaitDialogTest, AWorkerShowsItAndClosesItWithTheMainWindowGivenBack) {
  std::atomic<int> pumped{-1};
  ASSERT_TRUE(ui::StartWorker("wait", [&] {
    int flag = 1;
    CWaitDialog wait(&flag, nullptr, nullptr);
    steps.Reach(1);
    steps.AwaitGo(1);
    wait.SetProgress(50);
    pumped = CWaitDialog::PumpMessages();
    steps.Reach(2);
    steps.AwaitGo(2);
    wait.Close();
    steps.Reach(3);
    steps.AwaitGo(3);
  }));

  ASSERT_TRUE(steps.Reached(1));
  wxWindow* window = AwaitWaitWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetLabel(), "Working");
  EXPECT_FALSE(main->IsThisEnabled());
  bool textFound = false;
  for (wxWindow* child : window->GetChildren()) textFound |= child->GetLabel() == "Click Cancel to cancel the operation";
  EXPECT_TRUE(textFound);
  gui_test::SaveScreenshot(window, "wait_dialog");

  steps.Go(1);
  ASSERT_TRUE(steps.Reached(2));
  EXPECT_EQ(pumped, 1);
  auto* progress = dynamic_cast<CProgressCtrl*>(window->FindWindow(CWaitDialog::kProgressId));
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->GetPos(), 60);  // set to 50, then one step of 10

  steps.Go(2);
  ASSERT_TRUE(steps.Reached(3));
  EXPECT_EQ(gui_test::ShownWaitWindow(), nullptr);
  EXPECT_TRUE(main->IsThisEnabled());

  // Closing again in the destructor gives nothing back a second time.
  main->Disable();
  steps.Go(3);
  EXPECT_TRUE(WorkersEnded());
  gui_test::PumpEvents();
  EXPECT_FALSE(main->IsThisEnabled());
}

// The worker shows, steps and closes its window without waiting for the UI thread, which does it all
// afterwards, in the worker's order: a wait over before the UI thread got to it shows no window at all.
TEST_F(WaitDialogTest, AWorkerNeverWaitsForTheUiThread) {
  std::atomic<bool> workDone{false};
  ASSERT_TRUE(ui::StartWorker("busy ui", [&] {
    int flag = 1;
    CWaitDialog wait(&flag, nullptr, nullptr);
    wait.SetProgress(50);
    EXPECT_EQ(CWaitDialog::PumpMessages(), 1);
    wait.Close();
    workDone = true;
  }));
  // The UI thread takes no event until the worker is through.
  EXPECT_TRUE(testing_support::WaitUntil([&workDone] { return workDone.load(); }))
      << "the worker waited for the UI thread";
  EXPECT_TRUE(main->IsThisEnabled());
  ASSERT_TRUE(WorkersEnded());
  gui_test::PumpEvents();
  EXPECT_EQ(gui_test::ShownWaitWindow(), nullptr);
  EXPECT_TRUE(main->IsThisEnabled());
}

// Notes the left button's release on its way to the main window. Filters run newest first: made after
// the wait began, it sees the release before the wait's block swallows it.
class ReleaseSeen : public wxEventFilter {
 public:
  ReleaseSeen() { wxEvtHandler::AddFilter(this); }
  ~ReleaseSeen() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_LEFT_UP) seen = true;
    return Event_Skip;
  }
  bool seen = false;
};

// A worker's wait shorter than the delay shows no window and leaves the main window looking as it was,
// but the main window takes no click and its close box does nothing while the wait stands; once it is
// over it takes both again. A machine too busy to keep the wait short shows the window once, and only
// then greys the main window.
TEST_F(WaitDialogTest, AShortWaitShowsNoWindowAndTheMainWindowTakesNoInputMeanwhile) {
  auto* button = new wxButton(window.panel(), wxID_ANY, "Press", wxPoint(10, 10), wxSize(120, 40));
  int clicks = 0;
  button->Bind(wxEVT_BUTTON, [&clicks](wxCommandEvent&) { ++clicks; });
  int closeRequests = 0;
  main->Bind(wxEVT_CLOSE_WINDOW, [&closeRequests](wxCloseEvent& event) {
    ++closeRequests;
    event.Veto();  // the test's window stays
  });
  CWaitDialog::MakeWindowAhead();
  ASSERT_NE(wxWindow::FindWindowByName("dialog2034"), nullptr);
  int shows = 0;
  wxWindow::FindWindowByName("dialog2034")->Bind(wxEVT_SHOW, [&shows](wxShowEvent& event) {
    shows += event.IsShown() ? 1 : 0;
    event.Skip();
  });
  // The pointer over the button beforehand, so that the click itself is quick.
  gui_test::MoveMouseTo(button, wxPoint(60, 20));

  using Clock = std::chrono::steady_clock;
  std::atomic<Clock::time_point> waitBegan{};
  ASSERT_TRUE(ui::StartWorker("short wait", [&] {
    waitBegan = Clock::now();
    CWaitDialog wait(nullptr, nullptr, nullptr);
    steps.Reach(1);
    steps.AwaitGo(1);
  }));
  ASSERT_TRUE(steps.Reached(1));
  ASSERT_TRUE(gui_test::PumpUntil([this] { return ui::IsInputBlocked(main); })) << "the wait held no input back";
  {
    ReleaseSeen release;
    wxUIActionSimulator().MouseClick();
    // The click reaches the main window and is held back there, unless the wait window has shown
    // meanwhile: the greyed main window then takes none at all.
    EXPECT_TRUE(gui_test::PumpUntil([&] { return release.seen || shows > 0; }))
        << "the click reached the program neither held back nor over a shown wait window";
  }
  main->Close();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(closeRequests, 0);
  EXPECT_EQ(main->IsThisEnabled(), shows == 0) << "held back, the main window is greyed only with the wait window";
  steps.Go(1);
  ASSERT_TRUE(WorkersEnded());
  ASSERT_TRUE(gui_test::PumpUntil([this] { return !ui::IsInputBlocked(main); })) << "the wait's end gave no input back";
  // The close held meanwhile comes again now.
  EXPECT_TRUE(gui_test::PumpUntil([&closeRequests] { return closeRequests == 1; })) << "the held close was lost";
  // At most this long on the UI thread: from before the worker began the wait to after its end.
  const auto lastedAtMost = Clock::now() - waitBegan.load();

  gui_test::PumpEvents(CWaitDialog::kShowDelay * 2);
  if (lastedAtMost < CWaitDialog::kShowDelay) {
    EXPECT_EQ(shows, 0);
  }
  EXPECT_LE(shows, 1);
  EXPECT_EQ(gui_test::ShownWaitWindow(), nullptr);
  gui_test::ClickAt(button, wxPoint(60, 20));
  EXPECT_TRUE(gui_test::PumpUntil([&clicks] { return clicks > 0; }));
  gui_test::PumpEvents();
  EXPECT_EQ(clicks, 1);
  main->Close();
  EXPECT_EQ(closeRequests, 2);
}

// The window made ahead is the one the next wait shows, and one is made only when there is none.
TEST_F(WaitDialogTest, TheWindowMadeAheadIsTheOneTheFirstWaitShows) {
  const auto waitWindows = [] {
    std::vector<wxWindow*> found;
    for (wxWindow* window : wxTopLevelWindows) {
      if (window->GetName() == "dialog2034" && !window->IsBeingDeleted()) found.push_back(window);
    }
    return found;
  };
  CWaitDialog::MakeWindowAhead();
  ASSERT_EQ(waitWindows().size(), 1u);
  wxWindow* made = waitWindows().front();
  EXPECT_FALSE(made->IsShown());
  {
    CWaitDialog wait(nullptr, nullptr, nullptr);
    EXPECT_EQ(gui_test::ShownWaitWindow(), made);
  }
  CWaitDialog::MakeWindowAhead();
  EXPECT_EQ(waitWindows(), std::vector<wxWindow*>{made});
}

TEST_F(WaitDialogTest, TheMainWindowStaysDisabledUntilTheLastWaitWindowCloses) {
  ASSERT_TRUE(ui::StartWorker("first", [&] {
    CWaitDialog wait(nullptr, L"first", L"One");
    steps.Reach(1);
    steps.AwaitGo(1);
  }));
  ASSERT_TRUE(steps.Reached(1));
  ASSERT_TRUE(ui::StartWorker("second", [&] {
    CWaitDialog wait(nullptr, L"second", L"Two");
    secondSteps.Reach(1);
    secondSteps.AwaitGo(1);
  }));
  ASSERT_TRUE(secondSteps.Reached(1));
  // Both windows up: the second shows a little after the first.
  ASSERT_TRUE(gui_test::PumpUntil([] {
    int shown = 0;
    for (wxWindow* window : wxTopLevelWindows) shown += window->GetName() == "dialog2034" && window->IsShown();
    return shown == 2;
  }));
  EXPECT_FALSE(main->IsThisEnabled());

  steps.Go(1);
  ASSERT_TRUE(gui_test::PumpUntil([] { return ui::RunningWorkerCount() == 1; }));
  gui_test::PumpEvents();
  EXPECT_FALSE(main->IsThisEnabled());

  secondSteps.Go(1);
  ASSERT_TRUE(WorkersEnded());
  gui_test::PumpEvents();
  EXPECT_TRUE(main->IsThisEnabled());
  EXPECT_EQ(gui_test::ShownWaitWindow(), nullptr);
}

TEST_F(WaitDialogTest, EscapeCancelsThroughTheCallersFlagAndEnterDoesNothing) {
  std::atomic<int> flagSeen{-1};
  ASSERT_TRUE(ui::StartWorker("cancel", [&] {
    int flag = 1;
    CWaitDialog wait(&flag, L"290=", L"290=");
    steps.Reach(1);
    steps.AwaitGo(1);
    wait.Close();
    flagSeen = flag;
  }));
  ASSERT_TRUE(steps.Reached(1));
  wxWindow* window = AwaitWaitWindow();
  ASSERT_NE(window, nullptr);
  gui_test::PressKey(window, WXK_RETURN);
  EXPECT_EQ(gui_test::ShownWaitWindow(), window);
  EXPECT_FALSE(main->IsThisEnabled());
  gui_test::PressKey(window, WXK_ESCAPE);
  EXPECT_EQ(gui_test::ShownWaitWindow(), nullptr);
  EXPECT_TRUE(main->IsThisEnabled());

  steps.Go(1);
  ASSERT_TRUE(WorkersEnded());
  EXPECT_EQ(flagSeen, 0);
}

TEST_F(WaitDialogTest, AnExceptionLeavingTheWorkerStillGivesTheMainWindowBack) {
  ASSERT_TRUE(ui::StartWorker("throws", [&] {
    CWaitDialog wait(nullptr, nullptr, nullptr);
    steps.Reach(1);
    steps.AwaitGo(1);
    throw std::runtime_error("token went away");
  }));
  ASSERT_TRUE(steps.Reached(1));
  ASSERT_NE(AwaitWaitWindow(), nullptr);
  EXPECT_FALSE(main->IsThisEnabled());
  steps.Go(1);
  ASSERT_TRUE(WorkersEnded());
  gui_test::PumpEvents();
  EXPECT_TRUE(main->IsThisEnabled());
  EXPECT_EQ(gui_test::ShownWaitWindow(), nullptr);
}

TEST_F(WaitDialogTest, AMainWindowDisabledBeforeStaysDisabled) {
  main->Disable();
  {
    CWaitDialog wait(nullptr, nullptr, nullptr);  // on the UI thread itself
    EXPECT_NE(gui_test::ShownWaitWindow(), nullptr);
    EXPECT_EQ(CWaitDialog::PumpMessages(), 1);
  }
  EXPECT_EQ(gui_test::ShownWaitWindow(), nullptr);
  EXPECT_FALSE(main->IsThisEnabled());
  main->Enable();
}

// A closed wait window is kept for the next wait: the next one shows its own texts, its bar from the
// start, and its Cancel clears its own flag only.
TEST_F(WaitDialogTest, TheNextWaitShowsItsOwnTextsBarAndCancel) {
  int firstFlag = 1;
  wxWindow* firstWindow = nullptr;
  {
    CWaitDialog first(&firstFlag, L"first text", L"First");
    first.SetProgress(90);
    firstWindow = gui_test::ShownWaitWindow();
  }
  ASSERT_NE(firstWindow, nullptr);
  EXPECT_EQ(gui_test::ShownWaitWindow(), nullptr);

  int secondFlag = 1;
  CWaitDialog second(&secondFlag, L"second text", L"Second");
  wxWindow* window = gui_test::ShownWaitWindow();
  ASSERT_EQ(window, firstWindow);  // the kept window
  EXPECT_EQ(window->GetLabel(), "Second");
  bool textFound = false;
  for (wxWindow* child : window->GetChildren()) textFound |= child->GetLabel() == "second text";
  EXPECT_TRUE(textFound);
  auto* progress = dynamic_cast<CProgressCtrl*>(window->FindWindow(CWaitDialog::kProgressId));
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->GetPos(), 0);
  EXPECT_FALSE(main->IsThisEnabled());

  gui_test::PressKey(window, WXK_ESCAPE);
  EXPECT_EQ(secondFlag, 0);
  EXPECT_EQ(firstFlag, 1);
  EXPECT_EQ(gui_test::ShownWaitWindow(), nullptr);
  EXPECT_TRUE(main->IsThisEnabled());
}
