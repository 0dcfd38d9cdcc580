#include "ui/wait_dialog.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/lang_text.h"
#include "ui/dialog.h"
#include "ui/input_block.h"
#include "ui/main_window.h"
#include "ui/modal_stack.h"
#include "ui/progress_ctrl.h"
#include "ui/ui_bridge.h"
#include "ui/window_frame.h"

namespace {

// Idle rounds PumpMessages runs at most, so that a control that always wants more cannot hold it.
constexpr int kMaxIdleRounds = 100;

class WaitWindow : public CPopupDialog {
 public:
  WaitWindow() : CPopupDialog(CWaitDialog::kTemplateId) {
    m_showTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      if (m_onShowTime) m_onShowTime();
    });
  }
  void SetOnCancel(std::function<void()> onCancel) { m_onCancel = std::move(onCancel); }
  void OnCancel() override {
    if (m_onCancel) m_onCancel();
  }
  // Enter would only hide the window while the main window stays disabled: it does nothing here.
  void OnOK() override {}

  // Runs onShowTime once the delay has passed, unless CancelShow comes first.
  void ScheduleShow(std::chrono::milliseconds delay, std::function<void()> onShowTime) {
    m_onShowTime = std::move(onShowTime);
    m_showTimer.StartOnce(static_cast<int>(delay.count()));
  }
  void CancelShow() {
    m_showTimer.Stop();
    m_onShowTime = nullptr;
  }

 private:
  std::function<void()> m_onCancel;
  std::function<void()> m_onShowTime;
  wxTimer m_showTimer;
};

// The window of the last wait dialog closed, kept hidden for the next one: making the window holds the
// UI thread several milliseconds, showing a made one far less. At most one, and only while it belongs
// to the main window, which takes it along when it goes. UI thread only.
std::unique_ptr<WaitWindow>& SpareWindow() {
  static std::unique_ptr<WaitWindow> spare;
  return spare;
}

// Waits whose window is taken and not closed yet. UI thread only.
int& WindowsInUse() {
  static int inUse = 0;
  return inUse;
}

bool BelongsToMainWindow(const WaitWindow& window) {
  return window.IsWindow() && ui::GetMainWindow() && window.GetWindow()->GetParent() == ui::GetMainWindow();
}

// A hidden wait window: the spare when it still belongs to the main window, else a new one.
std::unique_ptr<WaitWindow> TakeWaitWindow() {
  std::unique_ptr<WaitWindow> window = std::move(SpareWindow());
  if (window && BelongsToMainWindow(*window)) {
    // A window hidden before the display had mapped it is marked shown again when the map arrives,
    // though it stays hidden: hidden once more, its next show takes.
    if (window->GetWindow()->IsShown()) window->ShowWindow(false);
    if (auto* progress = window->GetItem<CProgressCtrl>(CWaitDialog::kProgressId)) progress->SetPos(0);
    return window;
  }
  window = std::make_unique<WaitWindow>();
  window->Create(nullptr, false);
  if (auto* frame = dynamic_cast<wxTopLevelWindow*>(window->GetWindow())) ui::KeepFromMinimising(*frame);
  return window;
}

// Hides a closed wait window and takes it as the spare when there is none yet; otherwise destroys the
// window and leaves the object where it is (its Cancel may be what runs this).
void PutAway(std::unique_ptr<WaitWindow>& window) {
  if (!SpareWindow() && BelongsToMainWindow(*window)) {
    window->ShowWindow(false);
    SpareWindow() = std::move(window);
    return;
  }
  window->DestroyWindow();
}

// Whether the program closes once its runs have ended: every wait window says so. UI thread only.
bool& ProgramIsClosing() {
  static bool closing = false;
  return closing;
}

std::wstring ClosingText() { return LangText(L"862="); }

// The window a wait is for: the innermost modal window while its run holds its input back (a page
// waiting for the service), else the main window.
wxWindow* WaitedFor() {
  wxDialog* innermost = ui::InnermostModalWindow();
  if (innermost && innermost->IsShown() && ui::IsInputBlocked(innermost)) return innermost;
  return ui::GetMainWindow();
}

// Runs fn at once on the UI thread, else posts it there.
void RunOnUiSoon(std::function<void()> fn) {
  if (ui::IsUiThread()) {
    fn();
  } else {
    ui::RunOnUi(std::move(fn));
  }
}

}  // namespace

struct CWaitDialog::Shared {
  std::mutex mutex;
  int* cancelFlag = nullptr;  // guarded by mutex; the caller's, until Close
  std::atomic<bool> closed{false};  // set by the worker's Close before the UI thread hears of it
  // UI thread only:
  std::unique_ptr<WaitWindow> window;
  std::unique_ptr<ui::MainWindowInputBlock> inputBlock;  // from the wait's start
  std::unique_ptr<ui::MainWindowDisabler> disabler;       // from the window's show
  bool counted = false;  // this wait is counted in WindowsInUse
  bool showTimeCame = false;  // the window is to show (it may stand aside for a question meanwhile)
  int asideFor = 0;           // the questions open above it, which it stands aside for

  void ClearFlag() {
    std::lock_guard lock(mutex);
    if (cancelFlag) std::atomic_ref<int>(*cancelFlag).store(0);
  }

  void CloseOnUi() {
    if (counted) {
      counted = false;
      --WindowsInUse();
    }
    inputBlock.reset();
    if (!window || !window->IsWindow()) return;
    window->CancelShow();
    if (auto* progress = window->GetItem<CProgressCtrl>(kProgressId)) progress->StepIt();
    disabler.reset();
    PutAway(window);
  }

  void ShowOnUi() {
    if (closed || ui::IsShuttingDown() || !window || !window->IsWindow()) return;
    showTimeCame = true;
    if (!disabler) disabler = std::make_unique<ui::MainWindowDisabler>();
    if (asideFor != 0) return;
    if (auto* frame = dynamic_cast<wxTopLevelWindow*>(window->GetWindow())) ui::StandAbove(*frame, WaitedFor());
    window->ShowWindow(true);
  }

  // A question opens above the wait: its window stands aside (hidden) until the question has closed.
  void StepAside() {
    ++asideFor;
    if (window && window->IsWindow() && window->GetWindow()->IsShown()) window->ShowWindow(false);
  }
  void StepBack() {
    if (--asideFor == 0 && showTimeCame) ShowOnUi();
  }
};

namespace {

// The questions the holder is asked while waits stand: every modal window (a message box, a prompt, a
// page, a file dialog; not the main window, whose modal run is the program's) that opens puts the waits standing then aside, so that it shows above them and a
// wait's delayed show never covers it; they show again once it has closed. Waits that begin while it is
// open show above it only when they are its own run's. UI thread only.
class WaitsAsideForQuestions : public wxModalDialogHook {
 public:
  WaitsAsideForQuestions() { Register(); }

  // The waits that stand now.
  std::vector<std::shared_ptr<CWaitDialog::Shared>> Standing() const {
    std::vector<std::shared_ptr<CWaitDialog::Shared>> standing;
    for (const auto& weak : m_standing) {
      if (auto wait = weak.lock(); wait && !wait->closed) standing.push_back(std::move(wait));
    }
    return standing;
  }

  void Add(const std::shared_ptr<CWaitDialog::Shared>& wait) {
    std::erase_if(m_standing, [](const auto& standing) { return standing.expired(); });
    m_standing.push_back(wait);
    // A wait that begins while questions are open shows above one only when it is that question's own
    // run (its input is then held back); for any other it stands aside until the question has closed.
    for (auto& [dialog, aside] : m_asideFor) {
      if (ui::IsInputBlocked(dialog)) continue;
      wait->StepAside();
      aside.push_back(wait);
    }
  }

 protected:
  int Enter(wxDialog* dialog) override {
    // The main window's own modal run (the program's) asks nothing: the waits are for it.
    if (dialog == ui::GetMainWindow()) return wxID_NONE;
    std::vector<std::shared_ptr<CWaitDialog::Shared>>& aside = m_asideFor[dialog];
    for (const auto& standing : m_standing) {
      if (const auto wait = standing.lock(); wait && !wait->closed) {
        wait->StepAside();
        aside.push_back(wait);
      }
    }
    return wxID_NONE;
  }
  // Heard as the question's modal run winds down, maybe before the follower of the modal runs has heard
  // of its end (the hooks hear it newest first): until then the question, gone from view, still counts as
  // the innermost window, and a wait shown now would stand above the main window instead of the page it
  // waits for, where a click on the main window puts the page above it. So the waits come back on the
  // next turn.
  void Exit(wxDialog* dialog) override {
    const auto found = m_asideFor.find(dialog);
    if (found == m_asideFor.end()) return;
    std::vector<std::shared_ptr<CWaitDialog::Shared>> aside = std::move(found->second);
    m_asideFor.erase(found);
    const auto stepBack = [aside = std::move(aside)] {
      for (const auto& wait : aside) wait->StepBack();
    };
    if (wxTheApp) {
      wxTheApp->CallAfter(stepBack);
    } else {
      stepBack();
    }
  }

 private:
  std::vector<std::weak_ptr<CWaitDialog::Shared>> m_standing;
  std::map<wxDialog*, std::vector<std::shared_ptr<CWaitDialog::Shared>>> m_asideFor;
};

WaitsAsideForQuestions& Questions() {
  static WaitsAsideForQuestions questions;
  return questions;
}

}  // namespace

CWaitDialog::CWaitDialog(int* cancelFlag, const wchar_t* text, const wchar_t* caption) : m_shared(std::make_shared<Shared>()) {
  m_shared->cancelFlag = cancelFlag;
  const std::wstring shownText = text ? text : L"Click Cancel to cancel the operation";
  const std::wstring shownCaption = caption ? caption : L"Working";
  // Posted, not waited for: the worker goes on with its work while the UI thread shows the window. A
  // worker's window shows only once its wait has lasted kShowDelay: a shorter wait would only flash it
  // and grey and repaint the whole main window twice. Until then the main window takes no input, as it
  // would not once greyed. On the UI thread there is no later: the window shows at once.
  const bool onUiThread = ui::IsUiThread();
  RunOnUiSoon([shared = m_shared, shownText, shownCaption, onUiThread] {
    Shared* state = shared.get();
    // A wait that ended before the UI thread got here has nothing left to show.
    if (state->closed) return;
    state->window = TakeWaitWindow();
    state->counted = true;
    ++WindowsInUse();
    Questions().Add(shared);
    if (!state->window->IsWindow()) return;
    // The spare outlives this wait: its Cancel reaches the state only while the state lives.
    state->window->SetOnCancel([weak = std::weak_ptr<Shared>(shared)] {
      if (const std::shared_ptr<Shared> alive = weak.lock()) {
        alive->ClearFlag();
        alive->CloseOnUi();
      }
    });
    state->window->SetWindowText(shownCaption);
    state->window->SetDlgItemText(kTextId, ProgramIsClosing() ? ClosingText() : shownText);
    if (onUiThread) {
      state->ShowOnUi();
      return;
    }
    state->inputBlock = std::make_unique<ui::MainWindowInputBlock>();
    state->window->ScheduleShow(kShowDelay, [weak = std::weak_ptr<Shared>(shared)] {
      if (const std::shared_ptr<Shared> alive = weak.lock()) alive->ShowOnUi();
    });
  });
}

CWaitDialog::~CWaitDialog() { Close(); }

void CWaitDialog::FollowQuestions() { Questions(); }

void CWaitDialog::SayTheProgramIsClosing() {
  ProgramIsClosing() = true;
  for (const std::shared_ptr<Shared>& wait : Questions().Standing()) {
    if (wait->window && wait->window->IsWindow()) wait->window->SetDlgItemText(kTextId, ClosingText());
  }
}

void CWaitDialog::MakeWindowAhead() {
  if (!ui::IsUiThread() || !ui::GetMainWindow() || WindowsInUse() > 0) return;
  if (SpareWindow() && BelongsToMainWindow(*SpareWindow())) return;
  std::unique_ptr<WaitWindow> window = TakeWaitWindow();
  PutAway(window);
}

void CWaitDialog::SetProgress(int position) {
  RunOnUiSoon([shared = m_shared, position] {
    if (!shared->window || !shared->window->IsWindow()) return;
    if (auto* progress = shared->window->GetItem<CProgressCtrl>(kProgressId)) {
      progress->SetPos(position);
      progress->StepIt();
    }
  });
}

int CWaitDialog::PumpMessages() {
  // A worker has no events of its own: the UI thread paints and takes a Cancel as it goes.
  if (!ui::IsUiThread()) return ui::IsShuttingDown() ? 0 : 1;
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop && !loop->IsYielding()) {
    loop->YieldFor(wxEVT_CATEGORY_ALL);
  }
  if (ui::IsShuttingDown()) return 0;
  if (wxTheApp) {
    for (int round = 0; round < kMaxIdleRounds && wxTheApp->ProcessIdle(); ++round) {
    }
  }
  return 1;
}

void CWaitDialog::Close() {
  {
    std::lock_guard lock(m_shared->mutex);
    m_shared->cancelFlag = nullptr;
  }
  m_shared->closed = true;
  // Posted, not waited for, and also during shutdown: the window goes whenever the UI thread gets to it,
  // before anything the worker posts after it.
  if (ui::IsUiThread()) {
    m_shared->CloseOnUi();
  } else {
    ui::RunOnUiForCleanup([shared = m_shared] { shared->CloseOnUi(); });
  }
}

void CWaitDialog::OnCancel() {
  m_shared->ClearFlag();
  Close();
}
