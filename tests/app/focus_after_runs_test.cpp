// Where the keyboard focus is once a page's run and its message are over, with a window manager that
// moves the focus between windows as the holder's desktop does: back on the control that had it (or on
// the page's first field when that control cannot take it), so that F1 and Return work at once, without
// a Tab first.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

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

// The service's answer with the contact record of the token's certificate (serial 0A1B2C).
testsvc::Answer ContactRecords() {
  ws::CustomerInfo contact;
  contact.serialNumber = L"0A1B2C";
  contact.email = L"holder@example.test";
  ws::TokenWsResponse records;
  records.customerInfo.push_back(std::move(contact));
  return testsvc::Answer::Accepted(std::move(records));
}

// Whether the keys go to the control now: it has the focus in its window, and the window manager has
// made that window the active one. (The toolkit names a control given the focus in a window that is not
// active yet, after a message has closed say, as the focused one at once: a key pressed then is lost.)
bool HasKeyboardFocus(wxWindow& control) {
  auto* window = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(&control));
  return wxWindow::FindFocus() == &control && window && window->IsActive();
}

// One page's run (or handler) that ends in a message: how the holder starts it, and where the focus is
// once the message is answered.
struct RunWithMessage {
  const char* name;
  std::function<void()> type;          // what the holder types first
  std::function<wxWindow*()> start;    // the control the holder clicks
  std::function<wxWindow*()> focused;  // where the focus is afterwards
  std::wstring message;                // what the message's text begins with
  // The windows the run opens before its message, answered as the holder would; none when empty.
  std::function<void(ModalAnswerer&)> answerOnTheWay = {};
  // What Return does once the message is over, where the focus is then: runs the page's default button
  // again, which brings the same message back; ends the popup (its default button is the dialog's OK);
  // or nothing, the focus being in the field the message asks the holder to fill next.
  enum class OnReturn { RunsAgain, EndsPopup, DoesNothing } onReturn = OnReturn::RunsAgain;
};

class FocusAfterRunsTest : public MainWindowTest {
 protected:
  // With a certificate the tree offers the certificate pages.
  void OpenWithToken(bool withCertificate = false) {
    token = world.bed.CreateToken();
    if (withCertificate) {
      world.bed.AddKeyPair(token, {.certificateSerialHex = "0A1B2C", .containerName = "c1", .keyBits = 1024});
    }
    Open();
    ASSERT_TRUE(WaitForToken());
    gui_test::FocusWindow(dlg->m_tree);
  }

  // The page's control of this id, once the page has made it.
  static std::function<wxWindow*()> Item(CDialog& page, int id) {
    return [&page, id] { return page.GetDlgItem(id); };
  }

  // Clicks the control; the windows on the run's way are answered as the case says and its message with
  // Return (a key of its own); then the focus is where the case says, F1 there opens the About box and
  // Return does what the case says.
  void CheckFocusAfterMessage(ModalAnswerer& answerer, const RunWithMessage& c) {
    const auto answerWithReturn = [](wxDialog& box) {
      gui_test::PressKey(&box, WXK_RETURN);
      return kLeaveAsEnded;
    };
    const auto expectRun = [&] {
      if (c.answerOnTheWay) c.answerOnTheWay(answerer);
      answerer.Then(answerWithReturn);
    };
    const std::size_t before = answerer.Seen().size();
    const std::size_t pendingBefore = answerer.Pending();
    expectRun();
    const std::size_t run = answerer.Pending() - pendingBefore;  // the windows of one run, its message last
    answerer.Answer(IDOK);                                         // the About box
    if (c.onReturn == RunWithMessage::OnReturn::RunsAgain) expectRun();
    const auto messageAt = [&](std::size_t index) {
      return answerer.Seen().size() > index ? answerer.Seen()[index].text : std::wstring(L"(none)");
    };
    const auto settled = [&](std::size_t windows) { return answerer.Seen().size() == before + windows && NoPageWork(); };
    const auto focusIsBack = [&c](const char* when) {
      wxWindow* expected = c.focused();
      EXPECT_TRUE(PumpUntil([expected] { return expected && HasKeyboardFocus(*expected); }))
          << when << " the focus is on " << FocusName();
    };
    if (c.type) c.type();
    wxWindow* start = c.start();
    ASSERT_NE(start, nullptr);
    const wxWeakRef<wxWindow> window = wxGetTopLevelParent(start);
    // The window in front and the holder's, as the window manager shows it, before the click.
    gui_test::FocusWindow(window);
    gui_test::ClickAt(start, wxPoint(start->GetClientSize().x / 2, start->GetClientSize().y / 2));
    ASSERT_TRUE(PumpUntil([&] { return settled(run); })) << "no message";
    EXPECT_EQ(messageAt(before + run - 1).rfind(c.message, 0), 0u) << WideToUtf8(messageAt(before + run - 1));

    focusIsBack("after the message");
    gui_test::PressKeyAsIs(WXK_F1);
    ASSERT_EQ(answerer.Seen().size(), before + run + 1) << "F1 opened nothing";
    EXPECT_EQ(answerer.Seen()[before + run].name, L"dialog100");

    focusIsBack("after the About box");
    gui_test::PressKeyAsIs(WXK_RETURN);
    if (c.onReturn == RunWithMessage::OnReturn::EndsPopup) {
      EXPECT_TRUE(PumpUntil([&] { return !window || !window->IsShown(); })) << "Return did not end the popup";
      return;
    }
    if (c.onReturn == RunWithMessage::OnReturn::DoesNothing) {
      // A run it started would be under way now, its worker running or its message open.
      EXPECT_TRUE(settled(run + 1)) << "Return ran the page again";
      focusIsBack("after Return");
      return;
    }
    EXPECT_TRUE(PumpUntil([&] { return settled(2 * run + 1); })) << "Return did not run the page again";
    EXPECT_EQ(messageAt(before + 2 * run).rfind(c.message, 0), 0u) << WideToUtf8(messageAt(before + 2 * run));
    focusIsBack("after the second message");
  }

  // The PIN gate's prompt, when the session asks for it, answered with the token's user PIN.
  void EnterPinWhenAsked(ModalAnswerer& answerer) {
    if (dlg->m_bLoggedIn) return;
    answerer.Then([this](wxDialog&) {
      dlg->m_password.SetDlgItemText(2026, Utf8ToWide(token.userPin));
      dlg->m_password.SendCommand(IDOK);
      return kLeaveAsEnded;
    });
  }

  // The keys reach a control of the main window without a click: F1 there opens the About box.
  void ExpectTheMainWindowTakesTheKeys() {
    wxWindow* main = dlg->GetWindow();
    EXPECT_TRUE(PumpUntil([main] {
      wxWindow* focus = wxWindow::FindFocus();
      return focus && wxGetTopLevelParent(focus) == main && HasKeyboardFocus(*focus);
    })) << "the focus is on " << FocusName();
    ModalAnswerer help;
    help.Answer(IDOK);
    gui_test::PressKeyAsIs(WXK_F1);
    EXPECT_TRUE(PumpUntil([&] { return help.Pending() == 0; })) << "F1 opened nothing; the focus is on " << FocusName();
    EXPECT_EQ(help.Seen().empty() ? L"(none)" : help.Seen()[0].name, L"dialog100");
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
      {L"26=",
       {"offline challenge: the focus goes to the unlock code's field the message asks for", {},
        Item(challenge, 163), Item(challenge, 172), Text(L"172="), {}, RunWithMessage::OnReturn::DoesNothing}},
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

// A popup's run behaves alike, in the popup: the forgotten PIN's code request that the service accepts,
// after which the focus waits in the code's field, the unlock request and the forgotten PIN's code
// request that it refuses, the certification document it has none of, and a certificate deletion the
// token fails, after which Delete waits for a new confirmation and Return ends the page. (The tree opens
// a popup when its item is chosen anew: two cases of one item do not follow each other.) The
// certificate pages open behind the PIN gate, which asks once.
TEST_F(FocusAfterRunsTest, AfterTheMessageOfAPopupTheFocusIsBackInThePopup) {
  OpenWithToken(true);
  CReqUnlock& unlock = dlg->m_reqUnlock;
  CForgotPIN& forgotPin = dlg->m_forgotPin;
  CReqLicense& document = dlg->m_reqLicense;
  CCertDelete& deletion = dlg->m_certDelete;
  const auto refuseTwice = [this](ws::Operation operation, const wchar_t* message) {
    return [this, operation, message] {
      for (int run = 0; run < 2; ++run) world.service.Enqueue(operation, testsvc::Answer::Refused(7, message));
    };
  };
  const struct {
    const wchar_t* item;
    bool gated;
    std::function<void()> answers;  // what the service answers the popup
    RunWithMessage run;
  } cases[] = {
      {L"352=", false,
       [this] { world.service.Enqueue(ws::Operation::RequestUnlock, testsvc::Answer::Accepted()); },
       {"forgotten PIN's code request accepted: the focus goes to the code's field, where Return sends no "
        "second request",
        [&] { forgotPin.SetDlgItemText(2121, L"0123456789"); }, Item(forgotPin, 2129), Item(forgotPin, 2122),
        Text(L"358= "), {}, RunWithMessage::OnReturn::DoesNothing}},
      {L"300=", false, refuseTwice(ws::Operation::RequestUnlock, L"Refused for now"),
       {"unlock request refused",
        [&] {
          unlock.SetDlgItemText(1055, L"0912345678");
          unlock.SetDlgItemText(1058, L"holder@example.test");
        },
        Item(unlock, 1093), Item(unlock, 1093), L"Refused for now"}},
      {L"352=", false, refuseTwice(ws::Operation::RequestUnlock, L"Unknown holder"),
       {"forgotten PIN's code request refused", [&] { forgotPin.SetDlgItemText(2121, L"0123456789"); },
        Item(forgotPin, 2129), Item(forgotPin, 2129), L"Unknown holder"}},
      {L"46=", true, refuseTwice(ws::Operation::GetDigitalCertification, L"No document for this certificate"),
       {"certification document refused", {}, Item(document, IDOK), Item(document, IDOK),
        L"No document for this certificate"}},
      {L"12=", true,
       [this] { world.service.Enqueue(ws::Operation::GetCustomerInfo, ContactRecords()); },
       {"certificate deletion the token fails: the focus goes to the certificate box",
        [&] {
          deletion.CheckDlgButton(2175, BST_CHECKED);
          deletion.OnBnClickedConfirmCheck();
        },
        Item(deletion, 2159), Item(deletion, 2174), Text(L"830="),
        [&](ModalAnswerer& answerer) {
          answerer.Answer(IDOK);  // the code is on its way
          answerer.Then([&](wxDialog&) {
            world.bed.InjectFailure({.call = "C_DestroyObject", .code = CKR_DEVICE_ERROR});
            const auto mailed = world.service.requests(ws::Operation::SendMailOtp);
            EXPECT_FALSE(mailed.empty());
            const std::wstring code = mailed.empty() ? L"" : mailed.back().fields->otp.value_or(L"");
            deletion.m_codePrompt.SetDlgItemText(2026, code);
            deletion.m_codePrompt.SendCommand(IDOK);
            return kLeaveAsEnded;
          });
        },
        RunWithMessage::OnReturn::EndsPopup}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run.name);
    c.answers();
    ModalAnswerer answerer;
    if (c.gated) EnterPinWhenAsked(answerer);
    answerer.Then([&](wxDialog& popup) {
      // The window manager has put the popup in front, where the holder works in it once what its
      // showing asked of the service has come.
      EXPECT_TRUE(PumpUntil([&popup] { return popup.IsActive() && NoPageWork(); }));
      CheckFocusAfterMessage(answerer, c.run);
      return c.run.onReturn == RunWithMessage::OnReturn::EndsPopup ? kLeaveAsEnded : IDCANCEL;
    });
    Select(c.item);
    // A gated popup opens once the PIN has been checked.
    EXPECT_TRUE(PumpUntil([&] { return answerer.Pending() == 0 && NoPageWork(); }));
  }
}

// A popup whose run ends it: the contact page's update accepted, its message answered with Return ends
// the page with it, and both windows go at once. The main window is then the active one again with the
// focus on one of its controls, so that F1 opens help without a click: with a window manager that keeps
// pace, and with one held back as on a busy machine, which hears of both windows' going late, finds the
// main window's page still on its way out, and leaves the focus on its own window.
TEST_F(FocusAfterRunsTest, AfterTheContactUpdateEndsItsPageTheMainWindowTakesTheKeys) {
  OpenWithToken(true);
  CCusInfo& contacts = dlg->m_cusInfo;
  world.service.SetDefault(ws::Operation::GetCustomerInfo, ContactRecords());
  world.service.SetDefault(ws::Operation::SetCustomerInfo, testsvc::Answer::Accepted());
  for (const bool heldBack : {false, true}) {
    SCOPED_TRACE(heldBack ? "the window manager held back" : "the window manager keeping pace");
    std::optional<gui_test::WindowManager::Held> held;
    {
      ModalAnswerer answerer;
      EnterPinWhenAsked(answerer);
      answerer.Then([&](wxDialog& page) {
        EXPECT_TRUE(PumpUntil([&page] { return page.IsActive() && NoPageWork(); }));
        contacts.SetDlgItemText(1159, L"0912345678");
        wxWindow* update = contacts.GetDlgItem(1169);
        gui_test::ClickAt(update, wxPoint(update->GetClientSize().x / 2, update->GetClientSize().y / 2));
        return kLeaveAsEnded;
      });
      answerer.Then([&](wxDialog& box) {
        EXPECT_TRUE(PumpUntil([&box] { return box.IsActive(); })) << "the message did not become the active window";
        if (heldBack) held.emplace(windowManager);
        gui_test::PressKeyAsIs(WXK_RETURN);
        return kLeaveAsEnded;
      });
      Select(L"45=");
      ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 0 && NoPageWork() && !contacts.IsWindow(); }))
          << "the page did not end";
      ASSERT_EQ(answerer.Seen().back().text, LangText(L"224="));
    }
    if (heldBack) {
      // All the program had to say has gone out.
      gui_test::PumpEvents();
      EXPECT_TRUE(gui_test::LeaveFocusWithWindowManager());
      held.reset();
    }
    ExpectTheMainWindowTakesTheKeys();
    // The tree opens the page again once its item is chosen anew.
    Select(L"3=");
  }
}

// The token taken out, or taken out and put back, while a page of the token branch is in use: the pages
// it showed have gone from view with the control that had the focus, and the focus is back in the main
// window without a click, so F1 opens help at once.
TEST_F(FocusAfterRunsTest, AfterTheTokenIsTakenOutOrPutBackF1OpensHelp) {
  OpenWithToken();
  CResetPin& challenge = dlg->m_resetPin;
  CChangeTokenName& rename = dlg->m_changeTokenName;
  const auto takeOut = [this] {
    world.bed.Remove(token.serial);
    ASSERT_TRUE(WaitForNoToken());
  };
  const struct {
    const char* name;
    const wchar_t* item;
    // Leaves the page in use with the token taken out.
    std::function<void()> useThenTakeOut;
  } states[] = {
      {"the offline challenge's message open", L"26=",
       [&] {
         ModalAnswerer answerer;
         answerer.Then([&](wxDialog&) {
           takeOut();  // the message goes with its page
           return kLeaveAsEnded;
         });
         wxWindow* create = challenge.GetDlgItem(163);
         gui_test::ClickAt(create, wxPoint(create->GetClientSize().x / 2, create->GetClientSize().y / 2));
         EXPECT_TRUE(PumpUntil([&] { return answerer.Pending() == 0; })) << "no message";
       }},
      {"the new name typed on the rename page", L"38=",
       [&] {
         gui_test::TypeText(rename.GetDlgItem(2134), "Office token");
         takeOut();
       }},
      {"the token information shown", L"260=", takeOut},
  };
  for (const auto& state : states) {
    for (const bool putBack : {false, true}) {
      SCOPED_TRACE(std::string(state.name) + (putBack ? ", the token taken out and put back" : ", the token taken out"));
      if (!dlg->m_bTokenPresent) {
        world.bed.Insert(token.serial);
        ASSERT_TRUE(WaitForToken());
      }
      Select(state.item);
      gui_test::FocusWindow(dlg->m_tree);
      state.useThenTakeOut();
      if (putBack) {
        world.bed.Insert(token.serial);
        ASSERT_TRUE(WaitForToken());
      }
      ExpectTheMainWindowTakesTheKeys();
    }
  }
}

}  // namespace
