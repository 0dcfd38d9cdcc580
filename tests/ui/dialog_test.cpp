/*
 * Tests popups and pages built on CDialog through the real event loop. A ModalAnswerer queues
 * callbacks that run once a modal popup is up; each one presses keys, clicks or changes state,
 * then returns an end code or kLeaveAsEnded to keep the code the popup ended with. RecordingPopup
 * and RecordingPage log named events such as "init", "show", "ok", "cancel", "command N" and "key
 * N", and the tests search those logs. Page tests put a RecordingPage inside control 300 of a
 * modeless HostWindow, which PageTest creates in SetUp. One test hands a run's hold to a worker
 * thread and checks that the run ends and input unblocks on the UI thread.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <atomic>
#include <optional>
#include <utility>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/test_app.h"
#include "tests/support/test_settings.h"
#include "tests/ui/test_dialogs.h"
#include "ui/action_button.h"
#include "ui/color_edit.h"
#include "ui/dialog_units.h"
#include "ui/input_block.h"
#include "ui/worker_threads.h"

using gui_test::ModalAnswerer;
using ui_test::RecordingPage;
using ui_test::RecordingPopup;

namespace {

// Presses a key on a control of a running popup and gives back the popup's end code.
int RunAndPress(RecordingPopup& popup, int itemId, int keyCode) {
  ModalAnswerer answerer;
  answerer.Then([&popup, itemId, keyCode](wxDialog& dialog) {
    gui_test::PressKey(popup.GetDlgItem(itemId), keyCode);
    // If the key press has already ended the popup, kLeaveAsEnded keeps the code it ended with,
    // and that code is what DoModal returns; otherwise -1 is returned.
    return dialog.IsModal() ? -1 : gui_test::kLeaveAsEnded;
  });
  return popup.DoModal();
}

}  // namespace

TEST(DialogItemsTest, ControlsCarryTheTemplateIdsAndTexts) {
  testing_support::TestEnvironment env;
  RecordingPopup popup;
  // Every check runs inside onInit, while the controls exist; once DoModal returns, the window and
  // its items are gone, as the last two checks show.
  popup.onInit = [](RecordingPopup& p) {
    EXPECT_EQ(p.GetDlgItem(101)->GetId(), 101);
    EXPECT_NE(p.GetItem<CColorEdit>(102), nullptr);
    EXPECT_NE(p.GetItem<CActionButton>(IDOK), nullptr);
    EXPECT_EQ(p.GetDlgItem(555), nullptr);
    EXPECT_EQ(p.GetDlgItemText(100), L"ZEL Keyward");  // the language text of "90="
    EXPECT_EQ(p.GetDlgItemText(103), L"Agree");

    p.SetDlgItemText(101, L"typed");
    EXPECT_EQ(p.GetDlgItemText(101), L"typed");
    p.SetDlgItemText(100, L"Label");
    EXPECT_EQ(p.GetDlgItemText(100), L"Label");

    EXPECT_EQ(p.IsDlgButtonChecked(103), BST_UNCHECKED);
    p.CheckDlgButton(103, BST_CHECKED);
    EXPECT_EQ(p.IsDlgButtonChecked(103), BST_CHECKED);

    p.EnableItem(104, false);
    EXPECT_FALSE(p.IsItemEnabled(104));
    p.ShowItem(102, false);
    EXPECT_FALSE(p.IsItemVisible(102));
    EXPECT_TRUE(p.GetItem<CActionButton>(IDCANCEL)->IsCancelLike());
    EXPECT_FALSE(p.GetItem<CActionButton>(IDOK)->IsCancelLike());
    p.EndDialog(IDOK);
  };
  EXPECT_EQ(popup.DoModal(), IDOK);
  EXPECT_FALSE(popup.IsWindow());
  EXPECT_EQ(popup.GetDlgItem(101), nullptr);
}

TEST(DialogKeysTest, EnterAndEscapeEndThePopupTheDialogWay) {
  const struct {
    int item;
    int key;
    int expectedCode;
    const char* expectedEvent;
  } cases[] = {
      {101, WXK_RETURN, IDOK, "ok"},          // Enter in an edit: the default button, IDOK
      {101, WXK_ESCAPE, IDCANCEL, "cancel"},  // Escape: IDCANCEL
      {IDCANCEL, WXK_RETURN, IDCANCEL, "cancel"},  // Enter on a focused push button presses it
  };
  for (const auto& c : cases) {
    // A new popup for each case keeps one case's events out of the next.
    RecordingPopup popup;
    EXPECT_EQ(RunAndPress(popup, c.item, c.key), c.expectedCode) << c.item << " " << c.key;
    EXPECT_NE(std::find(popup.events.begin(), popup.events.end(), c.expectedEvent), popup.events.end());
  }
}

TEST(DialogKeysTest, AFocusedButtonRunsItsOwnCommandOnEnter) {
  RecordingPopup popup;
  ModalAnswerer answerer;
  answerer.Then([&popup](wxDialog&) {
    // Enter on button 104 runs that button's command, not the default button's, so the callback
    // has to end the run itself with IDCANCEL.
    gui_test::PressKey(popup.GetDlgItem(104), WXK_RETURN);
    return IDCANCEL;
  });
  popup.DoModal();
  EXPECT_NE(std::find(popup.events.begin(), popup.events.end(), "command 104"), popup.events.end());
  EXPECT_EQ(std::find(popup.events.begin(), popup.events.end(), "ok"), popup.events.end());
}

TEST(DialogKeysTest, EnterLeavesThePopupOpenWhenSwallowedOrTheDefaultButtonIsDisabled) {
  const struct {
    const char* what;
    bool swallowEnter;
    bool disableOk;
  } cases[] = {{"the dialog swallows Enter", true, false}, {"IDOK is disabled", false, true}};
  for (const auto& c : cases) {
    RecordingPopup popup;
    popup.swallowEnter = c.swallowEnter;
    // c is captured by reference and stays alive through DoModal; the case decides whether IDOK is
    // enabled.
    popup.onInit = [&c](RecordingPopup& p) { p.EnableItem(IDOK, !c.disableOk); };
    ModalAnswerer answerer;
    answerer.Then([&popup](wxDialog& dialog) {
      gui_test::PressKey(popup.GetDlgItem(101), WXK_RETURN);
      EXPECT_TRUE(dialog.IsModal());
      return IDCANCEL;
    });
    EXPECT_EQ(popup.DoModal(), IDCANCEL) << c.what;
    // 13 is the key code of Enter: the popup received the key even though nothing ended it.
    EXPECT_NE(std::find(popup.events.begin(), popup.events.end(), "key 13"), popup.events.end()) << c.what;
    EXPECT_EQ(std::find(popup.events.begin(), popup.events.end(), "ok"), popup.events.end()) << c.what;
  }
}

// A paste offers its characters to the same filter as typing: the refused ones are left out, the
// rest lands in place of the selection; a dialog that refuses nothing gets the paste as it was.
TEST(DialogKeysTest, PastedTextLosesTheCharactersTheDialogRefusesWhenTyped) {
  testing_support::TestEnvironment env;
  const struct {
    const wchar_t* refused;
    const wchar_t* expected;
  } cases[] = {{L"=\\+\"", L"abcd"}, {L"", L"a=b\\c+\"d"}};
  for (const auto& c : cases) {
    RecordingPopup popup;
    popup.refusedChars = c.refused;
    ModalAnswerer answerer;
    answerer.Then([&popup, &c](wxDialog&) {
      // With the refused set, typing drops '=' and '+', so "x=-+-y" becomes "x--y"; with an empty
      // set it stays as typed.
      gui_test::TypeText(popup.GetDlgItem(101), "x=-+-y");
      auto* edit = popup.GetItem<wxTextCtrl>(101);
      EXPECT_EQ(edit->GetValue().ToStdWstring(), std::wstring(c.refused).empty() ? L"x=-+-y" : L"x--y");
      edit->SetValue("x--y");  // selected as the edit takes the focus: the paste replaces it
      if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(L"a=b\\c+\"d"));
        wxTheClipboard->Close();
      }
      gui_test::PressKey(edit, 'V', wxMOD_CONTROL);
      // Pumping lets the paste be handled before the value is read.
      gui_test::PumpEvents();
      // The first case drops '=', '\\', '+' and '"' from the clipboard text, leaving "abcd" in
      // place of the whole selected "x--y".
      EXPECT_EQ(edit->GetValue().ToStdWstring(), c.expected);
      return IDCANCEL;
    });
    EXPECT_EQ(popup.DoModal(), IDCANCEL);
  }
}

TEST(DialogLifecycleTest, TheObjectOutlivesEachRunAndEveryRunMakesANewWindow) {
  RecordingPopup popup;
  ModalAnswerer answerer;
  answerer.Then([&popup](wxDialog&) {
    popup.SetDlgItemText(101, L"first run");
    return IDOK;
  });
  answerer.Then([&popup](wxDialog&) {
    // The second run's edit is empty, although the first run filled it, because each DoModal makes
    // a new window.
    EXPECT_EQ(popup.GetDlgItemText(101), L"");
    return IDCANCEL;
  });
  EXPECT_EQ(popup.DoModal(), IDOK);
  EXPECT_EQ(popup.DoModal(), IDCANCEL);
  EXPECT_EQ(std::count(popup.events.begin(), popup.events.end(), "init"), 2);
  // Both runs call OnInitDialog and show the popup.
  EXPECT_EQ(std::count(popup.events.begin(), popup.events.end(), "show"), 2);
}

TEST(DialogLifecycleTest, EndDialogInOnInitDialogReturnsWithoutShowing) {
  RecordingPopup popup;
  popup.onInit = [](RecordingPopup& p) { p.EndDialog(7); };
  EXPECT_EQ(popup.DoModal(), 7);
  // Ending during OnInitDialog means the popup is never shown.
  EXPECT_EQ(std::count(popup.events.begin(), popup.events.end(), "show"), 0);
}

TEST(DialogLifecycleTest, MenuCommandsAndWindowEventsReachTheDialog) {
  class MenuPopup : public RecordingPopup {
   public:
    MenuPopup() {
      // The handlers are registered in the constructor, before any window exists.
      OnCommand(140, [this] { events.push_back("command 140"); });
      OnWindowEvent(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { events.push_back("context menu"); });
    }
  } popup;
  popup.onInit = [](RecordingPopup& p) {
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, wxID_ANY);
    p.GetWindow()->ProcessWindowEvent(menu);
    wxCommandEvent command(wxEVT_MENU, 140);
    // ProcessWindowEvent dispatches at once, so the log order matches the send order, after the
    // "init" entry logged by the base class.
    p.GetWindow()->ProcessWindowEvent(command);
    p.EndDialog(IDOK);
  };
  popup.DoModal();
  EXPECT_EQ(popup.events, (std::vector<std::string>{"init", "context menu", "command 140"}));
}

TEST(DialogLifecycleTest, TheCloseBoxCancels) {
  RecordingPopup popup;
  ModalAnswerer answerer;
  answerer.Then([](wxDialog& dialog) {
    dialog.Close();
    // Close on the running popup ends it; DoModal then reports IDCANCEL.
    return dialog.IsModal() ? -1 : gui_test::kLeaveAsEnded;
  });
  EXPECT_EQ(popup.DoModal(), IDCANCEL);
}

TEST(DialogLifecycleTest, AHostHidingAndCancellingAPopupEndsItAsCancel) {
  const struct {
    bool thenCancel;
  } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    RecordingPopup popup;
    ModalAnswerer answerer;
    answerer.Then([&popup, &c](wxDialog&) {
      popup.ShowWindow(false);
      if (c.thenCancel) popup.OnCancel();
      // The host hides the popup and may also cancel it; kLeaveAsEnded leaves the popup's own end
      // code, which is IDCANCEL in both cases.
      return gui_test::kLeaveAsEnded;
    });
    EXPECT_EQ(popup.DoModal(), IDCANCEL) << c.thenCancel;
  }
}

TEST(DialogLifecycleTest, AMissingTemplateMakesNoWindow) {
  CPopupDialog popup(987654);
  EXPECT_EQ(popup.GetTemplate(), nullptr);
  // With no template for this id, DoModal gives -1 and page Create fails, so no window is made.
  EXPECT_EQ(popup.DoModal(), -1);
  CPageDialog page(987654);
  wxFrame frame(nullptr, wxID_ANY, "host");
  EXPECT_FALSE(page.Create(&frame));
}

// A run whose last hold goes on its worker ends on the UI thread: its input blocks, which only the UI
// thread may touch (they check it), go there. The worker's hand-over is handled by the UI thread before
// the worker's letting go is over, the order in which a share the worker kept of the run would be the
// last one (held so here, where a busy machine gives it now and then).
TEST(DialogRunTest, ARunLetGoLastOnItsWorkerEndsOnTheUiThread) {
  RecordingPopup popup;
  ASSERT_TRUE(popup.Create(nullptr, true));
  // While the hold exists, the run is going on and the popup's input is blocked.
  std::optional<CDialog::RunHold> run = popup.BeginRun();
  ASSERT_TRUE(run.has_value());
  ASSERT_TRUE(ui::IsInputBlocked(popup.GetWindow()));
  std::atomic<bool> letGo{false};
  ASSERT_TRUE(ui::StartWorker("run", [held = std::move(*run), &letGo]() mutable {
    const gui_test::PostsHandledFirst handledFirst;
    { const CDialog::RunHold last = std::move(held); }
    letGo = true;
  }));
  // Dropping the local optional leaves the worker's copy as the last hold.
  run.reset();
  // Pumping gives the UI thread the chance to handle the worker's hand-over.
  EXPECT_TRUE(gui_test::PumpUntil([&letGo] { return letGo.load(); })) << "the worker did not let its hold go";
  EXPECT_TRUE(ui::WaitForWorkers(gui_test::kConditionLimit)) << "the worker's thread did not end";
  EXPECT_FALSE(popup.IsRunGoingOn());
  // Unblocking happens on the UI thread, so pumping goes on until the input is free.
  EXPECT_TRUE(gui_test::PumpUntil([&popup] { return !ui::IsInputBlocked(popup.GetWindow()); }));
  popup.DestroyWindow();
}

// A host window (modeless popup) with a page in its host area; the host has a button of the same id
// as one of the page's.
class HostWindow : public RecordingPopup {
 public:
  // Button 202 exists on both the host and the page; hostCommands counts only the host's handler,
  // which the page-button test expects to stay at 0.
  HostWindow() : RecordingPopup(ui_test::HostTemplate()) { OnCommand(202, [this] { ++hostCommands; }); }

  bool OnInitDialog() override {
    // Calling the base first keeps the host logging "init".
    RecordingPopup::OnInitDialog();
    wxWindow* area = GetDlgItem(300);
    EXPECT_TRUE(page.Create(area));
    // The page is sized to fill the client area of control 300.
    page.MoveWindow(wxRect(area->GetClientSize()));
    return true;
  }

  RecordingPage page;
  int hostCommands = 0;
};

class PageTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Create(nullptr));
    // Pending events are handled before each test starts.
    gui_test::PumpEvents();
  }

  bool PageSaw(const char* event) const {
    return std::find(host.page.events.begin(), host.page.events.end(), event) != host.page.events.end();
  }

  HostWindow host;
};

TEST_F(PageTest, APageStartsHiddenAndIsToldWhenItIsShownOrHidden) {
  ASSERT_TRUE(host.page.IsWindow());
  EXPECT_FALSE(host.page.GetWindow()->IsShown());
  host.page.ShowWindow(true);
  host.page.ShowWindow(false);
  // Showing and then hiding the page logs exactly one event for each.
  EXPECT_EQ(host.page.events, (std::vector<std::string>{"show", "hide"}));
}

TEST_F(PageTest, EnterInAPageReachesThePageNotItsHost) {
  host.page.ShowWindow(true);
  gui_test::PressKey(host.page.GetDlgItem(201), WXK_RETURN);
  EXPECT_TRUE(PageSaw("ok"));
  EXPECT_TRUE(host.GetWindow()->IsShown());
  // Enter in the page leaves the host shown and logs no "ok" on it.
  EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "ok"), 0);
}

TEST_F(PageTest, EscapeHidesAPageUnlessThePageSwallowsIt) {
  host.page.ShowWindow(true);
  host.page.swallowEscape = true;
  gui_test::PressKey(host.page.GetDlgItem(201), WXK_ESCAPE);
  // While swallowEscape is set, Escape leaves the page shown.
  EXPECT_TRUE(host.page.GetWindow()->IsShown());

  host.page.swallowEscape = false;
  gui_test::PressKey(host.page.GetDlgItem(201), WXK_ESCAPE);
  // Otherwise Escape only hides the page and never cancels the host.
  EXPECT_FALSE(host.page.GetWindow()->IsShown());
  EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "cancel"), 0);
}

TEST_F(PageTest, APagesButtonRunsThePagesHandlerOnly) {
  host.page.ShowWindow(true);
  wxWindow* button = host.page.GetDlgItem(202);
  // The click lands in the middle of the page's button 202.
  gui_test::ClickAt(button, wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
  EXPECT_TRUE(PageSaw("command 202"));
  EXPECT_EQ(host.hostCommands, 0);
}

TEST_F(PageTest, ThePageLetsGoOfItsWindowWhenTheHostGoes) {
  host.DestroyWindow();
  gui_test::PumpEvents();
  // Destroying the host also takes the page's window, and the page object reports that it has none
  // left.
  EXPECT_FALSE(host.page.IsWindow());
  EXPECT_EQ(host.page.GetDlgItem(201), nullptr);
}
