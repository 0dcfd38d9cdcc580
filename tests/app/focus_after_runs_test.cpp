// Where the keyboard focus is once a page's run and its message are over, with a window manager that
// moves the focus between windows as the holder's desktop does: back on the control that had it (or on
// the page's first field when that control cannot take it), so that F1 and Return work at once, without
// a Tab first.
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <functional>
#include <string>

#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "platform/text_convert.h"
#include "tests/app/main_window_fixture.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/window_manager.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/worker_threads.h"

using gui_test::kLeaveAsEnded;
using gui_test::ModalAnswerer;
using gui_test::PumpUntil;

namespace {

// The control that has the keyboard focus, for the messages.
std::string FocusName() {
  const wxWindow* focus = wxWindow::FindFocus();
  if (!focus) return "nothing";
  const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(focus));
  return "control " + std::to_string(focus->GetId()) + " of " + (top ? top->GetName().ToStdString() : "?");
}

bool NoPageWork() { return ui::RunningWorkerCount() == 1; }  // the slot watcher alone

// One page's run (or handler) that ends in a message: how the holder starts it, and where the focus is
// once the message is answered.
struct RunWithMessage {
  const char* name;
  std::function<void()> type;          // what the holder types first
  std::function<wxWindow*()> start;    // the control the holder clicks
  std::function<wxWindow*()> focused;  // where the focus is afterwards
  std::wstring message;                // what the message's text begins with
};

class FocusAfterRunsTest : public MainWindowTest {
 protected:
  void OpenWithToken() {
    token = world.bed.CreateToken();
    Open();
    ASSERT_TRUE(WaitForToken());
    gui_test::FocusWindow(dlg->m_tree);
  }

  // The page's control of this id, once the page has made it.
  static std::function<wxWindow*()> Item(CDialog& page, int id) {
    return [&page, id] { return page.GetDlgItem(id); };
  }

  // Clicks the control; the message is answered with Return (a key of its own); then the focus is where
  // the case says, F1 there opens the About box and Return runs the page's default button again, which
  // brings the same message back.
  void CheckFocusAfterMessage(ModalAnswerer& answerer, const RunWithMessage& c) {
    const auto answerWithReturn = [](wxDialog& box) {
      gui_test::PressKey(&box, WXK_RETURN);
      return kLeaveAsEnded;
    };
    answerer.Then(answerWithReturn).Answer(IDOK).Then(answerWithReturn);
    const std::size_t before = answerer.Seen().size();
    const auto messageAt = [&](std::size_t index) {
      return answerer.Seen().size() > index ? answerer.Seen()[index].text : std::wstring(L"(none)");
    };
    const auto settled = [&](std::size_t windows) { return answerer.Seen().size() == before + windows && NoPageWork(); };
    const auto focusIsBack = [&c](const char* when) {
      wxWindow* expected = c.focused();
      EXPECT_TRUE(PumpUntil([expected] { return expected && wxWindow::FindFocus() == expected; }))
          << when << " the focus is on " << FocusName();
    };
    if (c.type) c.type();
    wxWindow* start = c.start();
    ASSERT_NE(start, nullptr);
    // The window in front and the holder's, as the window manager shows it, before the click.
    gui_test::FocusWindow(wxGetTopLevelParent(start));
    gui_test::ClickAt(start, wxPoint(start->GetClientSize().x / 2, start->GetClientSize().y / 2));
    ASSERT_TRUE(PumpUntil([&] { return settled(1); })) << "no message";
    EXPECT_EQ(messageAt(before).rfind(c.message, 0), 0u) << WideToUtf8(messageAt(before));

    focusIsBack("after the message");
    gui_test::PressKeyAsIs(WXK_F1);
    ASSERT_EQ(answerer.Seen().size(), before + 2) << "F1 opened nothing";
    EXPECT_EQ(answerer.Seen()[before + 1].name, L"dialog100");

    focusIsBack("after the About box");
    gui_test::PressKeyAsIs(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return settled(3); })) << "Return did not run the page again";
    EXPECT_EQ(messageAt(before + 2).rfind(c.message, 0), 0u) << WideToUtf8(messageAt(before + 2));
    focusIsBack("after the second message");
  }

  const gui_test::WindowManager windowManager;
  tokenbed::Token token;
};

TEST_F(FocusAfterRunsTest, AfterTheMessageOfAPageTheFocusIsBackAndF1AndReturnWork) {
  OpenWithToken();
  CChangeTokenName& rename = dlg->m_changeTokenName;
  CPinCode& pinChange = dlg->m_pinCode;
  CCertificates& certificates = dlg->m_certificates;
  CResetPin& challenge = dlg->m_resetPin;
  const std::wstring pinBounds = LangFormat(lang_format::kPinLengthBounds, 4ul, 255ul);
  const struct {
    const wchar_t* item;
    RunWithMessage run;
  } cases[] = {
      {L"38=", {"rename with no name", {}, Item(rename, IDOK), Item(rename, IDOK), Text(L"83=")}},
      {L"2=",
       {"PIN change with a short PIN",
        [&] {
          pinChange.SetDlgItemText(120, L"123");
          pinChange.SetDlgItemText(121, L"24681357");
          pinChange.SetDlgItemText(122, L"24681357");
        },
        Item(pinChange, 123), Item(pinChange, 123), pinBounds}},
      {L"3=",
       {"certificate log-in with a short PIN: the focus goes to the PIN field", [&] { certificates.SetDlgItemText(130, L"12"); },
        Item(certificates, 123), Item(certificates, 130), pinBounds}},
      {L"26=", {"offline challenge", {}, Item(challenge, 163), Item(challenge, 163), Text(L"172=")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run.name);
    Select(c.item);
    // The page is in view with its fields (the certificate page shows them a frame after itself).
    wxWindow* start = c.run.start();
    ASSERT_TRUE(PumpUntil([start] { return start && start->IsShownOnScreen(); }));
    ModalAnswerer answerer;
    CheckFocusAfterMessage(answerer, c.run);
  }
}

// A popup's run behaves alike: the unlock request that the service refuses.
TEST_F(FocusAfterRunsTest, AfterTheRefusalOfAPopupsRequestTheFocusIsBackInThePopup) {
  OpenWithToken();
  CReqUnlock& unlock = dlg->m_reqUnlock;
  for (int run = 0; run < 2; ++run) {
    world.service.Enqueue(ws::Operation::RequestUnlock, testsvc::Answer::Refused(7, L"Refused for now"));
  }
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& popup) {
    // The window manager has put the popup in front, where the holder works in it.
    EXPECT_TRUE(PumpUntil([&popup] { return popup.IsActive(); }));
    CheckFocusAfterMessage(answerer, {"unlock request refused",
                                      [&] {
                                        unlock.SetDlgItemText(1055, L"0912345678");
                                        unlock.SetDlgItemText(1058, L"holder@example.test");
                                      },
                                      Item(unlock, 1093), Item(unlock, 1093), L"Refused for now"});
    return IDCANCEL;
  });
  Select(L"300=");
  EXPECT_EQ(answerer.Seen().size(), 4u);
}

}  // namespace
