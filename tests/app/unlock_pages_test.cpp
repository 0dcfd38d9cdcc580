// The unlock request and the forgotten-PIN dialog, run from the main window on a test token and the
// loopback service: what they send, what each answer shows, the controls while a call runs, and the
// new PIN on the token.
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <openssl/evp.h>

#include <filesystem>
#include <set>
#include <utility>

#include "core/auth_code.h"
#include "core/base64.h"
#include "core/des3.h"
#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "core/text_helpers.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "testbed/service/pin_transport.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/build_values.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/message_box_checks.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/wait_window.h"
#include "token/cert_names.h"
#include "token/cryptoki.h"
#include "token/p11_globals.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/token_lock.h"
#include "ui/message_box_window.h"
#include "ui/worker_threads.h"

using gui_test::kLeaveAsEnded;
using gui_test::ModalAnswerer;
using gui_test::PumpUntil;

namespace {

// CReqUnlock
constexpr int kPhone = 1055;
constexpr int kEmail = 1058;
constexpr int kOk = 1093;
// CForgotPIN
constexpr int kOrganization = 2126;
constexpr int kIdentity = 2121;
constexpr int kForgotEmail = 2120;
constexpr int kCode = 2122;
constexpr int kSend = 2129;
constexpr int kConfirm = 2132;

// kSoPin is the SO PIN that unlocks the test token: answers carrying it succeed, while "11112222"
// is refused. kNewPin is the user PIN the service hands over; the tests log in with it afterwards
// and check the log never holds it.
const std::string kSoPin = "87654321";
const std::string kNewPin = "24681357";

// Waits until the worker a page started has ended (the slot watcher alone is left) and what it handed
// to the UI thread has run.
void Settle() {
  ASSERT_TRUE(PumpUntil([] { return ui::RunningWorkerCount() == 1; }));
  // Pumping after the wait lets whatever the worker posted to the UI thread run before the test
  // reads any controls.
  gui_test::PumpEvents();
}

// An accepted answer.
testsvc::Answer Accepted(ws::TokenWsResponse response = {}) { return testsvc::Answer::Accepted(std::move(response)); }

// A PIN in the transport form whose inner layer has a pad count of 9.
std::wstring BadlyPaddedPin() {
  // kNewPin has 8 characters, and eight 0x09 bytes make 16, two DES blocks. A pad count of 9 would
  // also claim byte 7, the PIN's last character, whose value is not 9, so a strict padding check
  // rejects it.
  std::string inner = kNewPin + std::string(8, '\x09');
  Des3Schedule schedule;
  EXPECT_TRUE(Des3SetSharedKey(schedule));
  // The inner layer is encrypted in place, in ECB mode, with the shared 3DES key.
  EXPECT_TRUE(Des3EcbCryptBuffer(schedule, inner, kDes3Encrypt));
  std::string outer = "PIN#" + Base64EncodeStd(inner);
  // Pads with n bytes of value n, where n = 8 - size % 8. For example, "PIN#" (4 characters) plus
  // the 24 Base64 characters of 16 bytes gives 28; 28 % 8 = 4, so four bytes of 4 make 32.
  outer += std::string(8 - outer.size() % 8, static_cast<char>(8 - outer.size() % 8));
  EXPECT_TRUE(Des3EcbCryptBuffer(schedule, outer, kDes3Encrypt));
  return Utf8ToWide(Base64EncodeStd(outer));
}

// One UNLOCK behaviour. Either PIN may be left empty so that a missing field can be tested.
ws::TokenWsResponse PinsAnswer(std::optional<std::wstring> soPin, std::optional<std::wstring> userPin) {
  ws::TokenBehavior behavior;
  behavior.type = L"UNLOCK";
  behavior.sopin = std::move(soPin);
  behavior.userpin = std::move(userPin);
  ws::TokenWsResponse response;
  response.tokenBehaviors.push_back(std::move(behavior));
  return response;
}

// Both PINs go through the testbed's transport encipherment; the new user PIN is always kNewPin.
ws::TokenWsResponse ServicePins(const std::string& soPin) {
  return PinsAnswer(testsvc::EncipherServicePin(soPin), testsvc::EncipherServicePin(kNewPin));
}

class UnlockPagesTest : public MainWindowTest {
 protected:
  void OpenWithToken(tokenbed::TokenSpec wanted = {}) {
    token = world.bed.CreateToken(wanted);
    Open();
    ASSERT_TRUE(WaitForToken());
  }

  // Inside the unlock request's run: types the contacts and presses OK.
  void SendUnlockRequest(const std::wstring& phone, const std::wstring& email) {
    // Sends the OK command id, as a button press would.
    dlg->m_reqUnlock.SetDlgItemText(kPhone, phone);
    dlg->m_reqUnlock.SetDlgItemText(kEmail, email);
    dlg->m_reqUnlock.SendCommand(kOk);
  }

  // Inside the forgotten-PIN run: waits for the e-mail request, then sends step 1.
  void SendStep1(const std::wstring& identity, const std::wstring& email, bool organisation) {
    Settle();
    CForgotPIN& page = dlg->m_forgotPin;
    // The pair is always written both ways, so the earlier state of the two choices does not
    // matter; 2125 is the choice that goes with kOrganization.
    page.CheckDlgButton(organisation ? kOrganization : 2125, BST_CHECKED);
    page.CheckDlgButton(organisation ? 2125 : kOrganization, BST_UNCHECKED);
    page.SetDlgItemText(kIdentity, identity);
    page.SetDlgItemText(kForgotEmail, email);
    page.SendCommand(kSend);
    // Waits until the step-1 worker has ended and the message it shows has been answered, so the
    // step-2 controls reflect the answer.
    Settle();
  }

  void Confirm(const std::wstring& code) {
    dlg->m_forgotPin.SetDlgItemText(kCode, code);
    dlg->m_forgotPin.SendCommand(kConfirm);
    // Waits for the code check's worker and for what it handed to the UI thread.
    Settle();
  }

  std::wstring PageText(int id) const { return dlg->m_forgotPin.GetDlgItemText(id); }

  // A getRequest answer with a wrong SO PIN: the token's refusal is shown in the box given, the dialog
  // stays open, and the main window follows the log-out although the dialog ends without IDOK.
  void RefuseWithWrongSoPin(const wchar_t* box, const std::wstring& text) {
    // "11112222" is not the token's SO PIN, so the SO login fails and the text shows either the
    // tries left or the blocked notice.
    world.service.Enqueue(ws::Operation::GetRequest, Accepted(ServicePins("11112222")));
    // The window is marked logged in so that the log-out can be seen afterwards.
    dlg->m_bLoggedIn = 1;
    bool stillOpen = false;
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog&) {
      SendStep1(L"0123456789", L"", false);
      Confirm(L"97531");
      // Captured inside the run, because once IDCANCEL is returned the page has closed.
      stillOpen = dlg->m_forgotPin.GetWindow()->IsShown() && dlg->m_forgotPin.IsItemEnabled(kConfirm);
      return IDCANCEL;
    });
    answerer.Answer(IDOK);  // "358= "
    answerer.Answer(IDOK);  // the token's refusal
    dlg->ShowForgotPin();
    // Three dialogs: the page, the step-1 message and the token's refusal.
    ASSERT_EQ(answerer.Seen().size(), 3u);
    EXPECT_EQ(answerer.Seen()[2].name, box);
    EXPECT_EQ(answerer.Seen()[2].text, text);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(dlg->m_bLoggedIn, 0);
  }

  tokenbed::Token token;
};

// ---- The unlock request

TEST_F(UnlockPagesTest, TheUnlockRequestCarriesTheTokenTheLanguageAndTheContacts) {
  OpenWithToken();
  world.service.SetDefault(ws::Operation::RequestUnlock, Accepted());
  // The product's InstallLanguageId decides the request's Vietnamese-language flag: "1066" sets it
  // and "1033" does not.
  for (const auto& [languageId, vietnamese] : {std::pair{"1033", false}, std::pair{"1066", true}}) {
    SCOPED_TRACE(languageId);
    world.env.SetProduct("InstallLanguageId", languageId);
    // The default answer serves every iteration, so the request count is taken before each run and
    // must rise by exactly one.
    const std::size_t before = world.service.requests(ws::Operation::RequestUnlock).size();
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog&) {
      // The phone number loses its blanks in the request, while the all-blank e-mail is sent as it
      // stands, as the checks below show.
      SendUnlockRequest(L"0912 345 678", L"   ");
      return kLeaveAsEnded;
    });
    answerer.Answer(IDOK);  // the result
    dlg->ShowReqUnlock();
    Settle();
    const std::vector<testsvc::RecordedRequest> sent = world.service.requests(ws::Operation::RequestUnlock);
    ASSERT_EQ(sent.size(), before + 1);
    const ws::TokenWsRequest& fields = *sent.back().fields;
    ASSERT_TRUE(fields.tokenInfo && fields.requestUnlock);
    EXPECT_EQ(fields.tokenInfo->tokenSn, Utf8ToWide(token.serial));
    // The authentication code is derived from the token serial alone.
    EXPECT_EQ(fields.authenticationCode, MakeAuthenticationCode(Utf8ToWide(token.serial)));
    EXPECT_EQ(fields.tokenInfo->useLanguageVN, vietnamese);
    EXPECT_EQ(fields.requestUnlock->phoneNumber, L"0912345678");
    EXPECT_EQ(fields.requestUnlock->email, L"   ");
    // The fields used by the forgotten-PIN path stay empty in a plain unlock request.
    EXPECT_FALSE(fields.requestUnlock->customerIdentifier);
    EXPECT_FALSE(fields.requestUnlock->organizationType);
    EXPECT_FALSE(fields.requestUnlock->otpAuthenticationEnabled);
    EXPECT_EQ(dlg->m_reqUnlock.m_strTokenSerial, Utf8ToWide(token.serial));
  }
}

// A notice shows whole on the screen, the service's text cut where a box would not hold it and the
// notice's own lines under it.
TEST_F(UnlockPagesTest, EachAnswerToTheUnlockRequestShowsItsMessage) {
  OpenWithToken();
  const std::wstring markup = L"<b>Blocked</b> & \"held\"";
  std::wstring manyLines;
  // 300 numbered lines, far more than a box can hold; the expected text starts with "1" and is
  // shown cut.
  for (int line = 1; line <= 300; ++line) manyLines += std::to_wstring(line) + L"\n";
  const struct {
    const char* name;
    testsvc::Answer answer;
    const wchar_t* box;        // the window of the result
    std::wstring shownFirst;   // what its text begins with
    bool ends;                 // the dialog ends with IDOK
    bool cut = false;          // the service's text is cut, with "…"
  } cases[] = {
      {"accepted", Accepted(), L"PPMessageBox", LangText(L"340= "), true},
      {"refused", testsvc::Answer::Refused(7, markup), L"PPMessageBox", markup, false},
      {"refused with 300 short lines", testsvc::Answer::Refused(7, manyLines), L"PPMessageBox", L"1", false,
       true},
      {"without return", testsvc::Answer::WithoutReturn(), L"MessageBox", LangText(L"302="), false},
      {"HTTP 503", testsvc::Answer::HttpError(503), L"MessageBox", LangText(L"302="), false},
      {"dropped", testsvc::Answer::Drop(), L"MessageBox", LangText(L"302="), false},
      {"SOAP fault", testsvc::Answer::Fault(testsvc::SoapVersion::Soap11, "SOAP-ENV:Server", "busy"), L"MessageBox",
       LangText(L"302="), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.service.Enqueue(ws::Operation::RequestUnlock, c.answer);
    bool okEnabled = false;
    bool stillOpen = false;
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog&) {
      SendUnlockRequest(L"0912345678", L"holder@example.test");
      Settle();
      // IsWindow is checked first, because an accepted answer ends the page.
      stillOpen = dlg->m_reqUnlock.IsWindow() && dlg->m_reqUnlock.GetWindow()->IsShown();
      okEnabled = stillOpen && dlg->m_reqUnlock.IsItemEnabled(kOk);
      return IDCANCEL;
    });
    std::wstring message;
    gui_test::ShownNotice shown;
    // The result box is cast so its full text can be read; only the notice box is measured for
    // cutting and drawn lines.
    answerer.Then([&](wxDialog& box) {
      message = static_cast<ui::MessageBoxWindow&>(box).GetMessageText();
      if (box.GetName() == "PPMessageBox") shown = gui_test::CheckNoticeBox(box);
      return IDOK;
    });
    dlg->ShowReqUnlock();
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[1].name, c.box);
    // rfind with a start position of 0 returning 0 is a starts-with test.
    EXPECT_EQ(answerer.Seen()[1].text.rfind(c.shownFirst, 0), 0u) << WideToUtf8(answerer.Seen()[1].text);
    // Only an accepted answer ends the page. Every other answer leaves it open with OK enabled
    // again.
    EXPECT_EQ(stillOpen, !c.ends);
    if (!c.ends) {
      EXPECT_TRUE(okEnabled);
    }
    if (c.box == std::wstring(L"PPMessageBox")) {
      // The notice wraps the service's text in its own "341= " and "342= " lines.
      EXPECT_NE(message.find(LangText(L"341= ")), std::wstring::npos);
      EXPECT_NE(message.find(LangText(L"342= ")), std::wstring::npos);
      EXPECT_EQ(message.find(L"<b>"), std::wstring::npos);  // the service's text is never markup
      EXPECT_EQ(shown.cutShown, c.cut);
      // The notice's own last line, as drawn.
      EXPECT_TRUE(!shown.lines.empty() && shown.lines.back().ends_with(TrimWhiteSpace(LangText(L"342= "))))
          << (shown.lines.empty() ? "no lines" : WideToUtf8(shown.lines.back()));
    } else {
      // Every failure shows only the generic "302=" text, whatever the service returned.
      EXPECT_EQ(message, LangText(L"302="));
    }
  }
}

TEST_F(UnlockPagesTest, MissingContactsOrEndpointSendNothing) {
  OpenWithToken();
  const struct {
    const char* name;
    std::wstring phone;
    std::wstring email;
    bool endpoint;
    const wchar_t* message;
  } cases[] = {
      {"no e-mail", L"0912345678", L"", true, L"241="},
      {"no telephone", L"", L"holder@example.test", true, L"241="},
      {"no endpoint", L"0912345678", L"holder@example.test", false, L"302="},
  };
  // The endpoint is restored on each pass; an empty string stands for no endpoint.
  const std::string endpoint = dlg->m_strWsUrl;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dlg->m_strWsUrl = c.endpoint ? endpoint : std::string();
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog&) {
      SendUnlockRequest(c.phone, c.email);
      Settle();
      // OK is enabled again after each refusal, so the user can correct the input and retry.
      EXPECT_TRUE(dlg->m_reqUnlock.IsItemEnabled(kOk));
      return IDCANCEL;
    });
    answerer.Answer(IDOK);
    dlg->ShowReqUnlock();
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[1].text, LangText(c.message));
  }
  // None of the three cases sent a request.
  EXPECT_TRUE(world.service.requests(ws::Operation::RequestUnlock).empty());
}

TEST_F(UnlockPagesTest, EnterSendsAndOkWaitsForTheAnswerEvenWhenTheWaitWindowIsCancelled) {
  OpenWithToken();
  world.service.Enqueue(ws::Operation::RequestUnlock, Accepted());
  // Hold keeps the queued answer back until Release, so the test can act while the request is
  // running.
  world.service.Hold(ws::Operation::RequestUnlock);
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    dlg->m_reqUnlock.SetDlgItemText(kPhone, L"0912345678");
    dlg->m_reqUnlock.SetDlgItemText(kEmail, L"holder@example.test");
    // Enter in the e-mail field sends the request, just as OK does.
    gui_test::PressKey(dlg->m_reqUnlock.GetDlgItem(kEmail), WXK_RETURN);
    EXPECT_TRUE(PumpUntil([] { return gui_test::ShownWaitWindow() != nullptr; })) << "the wait window did not show";
    EXPECT_FALSE(dlg->m_reqUnlock.IsItemEnabled(kOk));
    dlg->m_reqUnlock.OnOK();  // Enter again while the request runs: nothing more is sent
    if (wxWindow* wait = gui_test::ShownWaitWindow()) wait->Close();  // its close box
    // Closing the wait window neither re-enables OK nor abandons the request.
    EXPECT_EQ(gui_test::ShownWaitWindow(), nullptr);
    EXPECT_FALSE(dlg->m_reqUnlock.IsItemEnabled(kOk));
    world.service.Release(ws::Operation::RequestUnlock);
    Settle();
    return IDCANCEL;
  });
  answerer.Answer(IDOK);  // the accepted request's message, shown all the same
  dlg->ShowReqUnlock();
  ASSERT_EQ(answerer.Seen().size(), 2u);
  EXPECT_EQ(answerer.Seen()[1].name, L"PPMessageBox");
  // One request only, despite the second OnOK call.
  EXPECT_EQ(world.service.requests(ws::Operation::RequestUnlock).size(), 1u);
}

TEST_F(UnlockPagesTest, ALateAnswerNeverReachesTheNextRun) {
  OpenWithToken();
  world.service.Enqueue(ws::Operation::RequestUnlock, Accepted());
  world.service.Hold(ws::Operation::RequestUnlock);
  ModalAnswerer first;
  first.Then([&](wxDialog&) {
    SendUnlockRequest(L"0912345678", L"holder@example.test");
    // This run is closed while its answer is still held.
    return IDCANCEL;  // closed while the request runs
  });
  dlg->ShowReqUnlock();
  // The second run releases the first run's answer, which must neither end this page nor show a
  // box.
  first.Then([&](wxDialog&) {
    world.service.Release(ws::Operation::RequestUnlock);
    Settle();  // the first run's answer arrives while this run stands
    EXPECT_TRUE(dlg->m_reqUnlock.GetWindow()->IsShown());
    EXPECT_TRUE(dlg->m_reqUnlock.IsItemEnabled(kOk));
    return IDCANCEL;
  });
  dlg->ShowReqUnlock();
  // Two runs and no message box for the first run's answer.
  EXPECT_EQ(first.Seen().size(), 2u);  // the two runs, no message
}

// ---- The forgotten PIN

TEST_F(UnlockPagesTest, ShowingTheForgottenPinAsksForTheEmailOfTheTokensCertificates) {
  const std::string longSerial = "8F" + std::string(38, 'A');  // 20 bytes, the high bit set
  // Both certificates are on the token before Open, so the window reads them on its first scan.
  token = world.bed.CreateToken();
  const std::string first = testpki::ToDer(
      world.bed.AddKeyPair(token, {.subject = {{"CN", "First"}}, .certificateSerialHex = longSerial, .containerName = "a"})
          .certificate.get());
  const std::string second = testpki::ToDer(
      world.bed.AddKeyPair(token, {.subject = {{"CN", "Second"}}, .certificateSerialHex = "0B", .containerName = "b"})
          .certificate.get());
  Open();
  ASSERT_TRUE(WaitForToken());
  ws::TokenWsResponse answer;
  // Two customer records; the page fills the field with the first one's e-mail.
  answer.customerInfo.resize(2);
  answer.customerInfo[0].email = L"first@example.test";
  answer.customerInfo[1].email = L"second@example.test";
  world.service.Enqueue(ws::Operation::GetCustomerInfo, Accepted(answer));

  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    Settle();
    EXPECT_EQ(PageText(kForgotEmail), L"first@example.test");
    EXPECT_EQ(dlg->m_forgotPin.m_strTokenSerial, Utf8ToWide(token.serial));
    return IDCANCEL;
  });
  dlg->ShowForgotPin();
  const std::vector<testsvc::RecordedRequest> sent = world.service.requests(ws::Operation::GetCustomerInfo);
  ASSERT_EQ(sent.size(), 1u);
  const std::vector<ws::CustomerInfo>& records = sent[0].fields->customerInfo;
  // One record per certificate on the token.
  ASSERT_EQ(records.size(), 2u);
  // In the token's order; DER keeps a zero byte before a high first byte, and so does the listed serial.
  std::set<std::pair<std::wstring, std::wstring>> listed;
  for (const ws::CustomerInfo& record : records) {
    listed.emplace(record.serialNumber.value_or(L""), record.thumbprint.value_or(L""));
  }
  // Worked example: "8F" plus 38 digits, 40 hex digits, becomes 42 digits with the leading "00",
  // while "0B" keeps its high bit clear and stays unchanged.
  const std::set<std::pair<std::wstring, std::wstring>> expected = {
      {Utf8ToWide("00" + longSerial), Utf8ToWide(GetCertThumbprint(first))},
      {L"0B", Utf8ToWide(GetCertThumbprint(second))}};
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(sent[0].fields->tokenInfo->tokenSn, Utf8ToWide(token.serial));
}

TEST_F(UnlockPagesTest, ATokenWithoutCertificatesAsksForNoEmail) {
  OpenWithToken();
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    Settle();
    EXPECT_EQ(PageText(kForgotEmail), L"");
    return IDCANCEL;
  });
  dlg->ShowForgotPin();
  // Without certificates, no customer-info request is made and the e-mail field stays empty.
  EXPECT_TRUE(world.service.requests(ws::Operation::GetCustomerInfo).empty());
}

// The identity and the e-mail are both typed with blanks, which the request must drop. Only an
// accepted answer enables the code field and the confirm button, and the send button stays enabled
// either way.
TEST_F(UnlockPagesTest, Step1SendsTheIdentityWithoutBlanksAndOpensStep2OnlyWhenAccepted) {
  OpenWithToken();
  const struct {
    const char* name;
    testsvc::Answer answer;
    bool organisation;
    std::wstring message;
    bool step2;
  } cases[] = {
      {"accepted", Accepted(), true, LangText(L"358= "), true},
      {"refused", testsvc::Answer::Refused(3, L"unknown holder"), false, L"unknown holder", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.service.Enqueue(ws::Operation::RequestUnlock, c.answer);
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog&) {
      SendStep1(L"0 123 456 789", L"hol der@example.test", c.organisation);
      EXPECT_EQ(dlg->m_forgotPin.IsItemEnabled(kCode), c.step2);
      EXPECT_EQ(dlg->m_forgotPin.IsItemEnabled(kConfirm), c.step2);
      EXPECT_TRUE(dlg->m_forgotPin.IsItemEnabled(kSend));
      return IDCANCEL;
    });
    answerer.Answer(IDOK);
    dlg->ShowForgotPin();
    ASSERT_EQ(answerer.Seen().size(), 2u);
    // The accepted answer shows "358= "; the refusal shows the service's text word for word.
    EXPECT_EQ(answerer.Seen()[1].text, c.message);
    const std::vector<testsvc::RecordedRequest> sent = world.service.requests(ws::Operation::RequestUnlock);
    const ws::TokenWsRequest& fields = *sent.back().fields;
    ASSERT_TRUE(fields.requestUnlock);
    EXPECT_EQ(fields.requestUnlock->customerIdentifier, L"0123456789");
    EXPECT_EQ(fields.requestUnlock->email, L"holder@example.test");
    EXPECT_EQ(fields.requestUnlock->organizationType, c.organisation);
    EXPECT_TRUE(fields.requestUnlock->otpAuthenticationEnabled);
    // Unlike the plain unlock request, step 1 sends no phone number.
    EXPECT_FALSE(fields.requestUnlock->phoneNumber);
  }
}

TEST_F(UnlockPagesTest, TheServicesPinsSetTheNewPinAndLogTheMainWindowOut) {
  OpenWithToken();
  world.service.Enqueue(ws::Operation::GetRequest, Accepted(ServicePins(kSoPin)));
  dlg->m_bLoggedIn = 1;
  dlg->m_certificates.m_bLoggedIn = true;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    SendStep1(L"0123456789", L"", false);
    // The choice is switched between the steps, and the code check's request carries the
    // organisation flag, so it reads the choice at confirm time.
    dlg->m_forgotPin.CheckDlgButton(2125, BST_UNCHECKED);  // switched between the steps
    dlg->m_forgotPin.CheckDlgButton(kOrganization, BST_CHECKED);
    // The code is sent as "97531", without its blanks.
    Confirm(L" 975 31 ");
    return IDCANCEL;
  });
  answerer.Answer(IDOK);  // "358= "
  answerer.Answer(IDOK);  // the new PIN
  dlg->ShowForgotPin();
  ASSERT_EQ(answerer.Seen().size(), 3u);
  EXPECT_EQ(answerer.Seen()[2].text, LangFormat(lang_format::kUnlockedNewPin, Utf8ToWide(kNewPin)));
  // After success the page no longer exists as a window.
  EXPECT_FALSE(dlg->m_forgotPin.IsWindow());

  const std::vector<testsvc::RecordedRequest> sent = world.service.requests(ws::Operation::GetRequest);
  const ws::TokenWsRequest& fields = *sent.back().fields;
  EXPECT_EQ(fields.otp, L"97531");
  ASSERT_TRUE(fields.requestUnlock);
  EXPECT_TRUE(fields.requestUnlock->organizationType);
  EXPECT_TRUE(fields.requestUnlock->otpAuthenticationEnabled);
  EXPECT_EQ(fields.requestUnlock->customerIdentifier, L"0123456789");

  EXPECT_EQ(dlg->m_bLoggedIn, 0);
  EXPECT_FALSE(dlg->m_certificates.m_bLoggedIn);
  // The selection moves to the "2=" item after the log-out.
  EXPECT_EQ(SelectedText(), Text(L"2="));
  {
    // The token lock is held while logging in directly, and the new PIN is accepted.
    TokenLock lock;
    EXPECT_EQ(P11LoginUser(Utf8ToWide(kNewPin)), CKR_OK);
    P11Logout();
  }
  const std::string log = world.LogText();
  // None of the three secrets may appear in the log text.
  for (const std::string& secret : {kNewPin, kSoPin, std::string("97531")}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
}

TEST_F(UnlockPagesTest, AWrongSoPinShowsItsTriesAndStillLogsOut) {
  OpenWithToken({.soPinMaxTries = 10});
  // With 10 SO tries and one wrong try, 9 are left.
  RefuseWithWrongSoPin(L"MessageBox", LangFormat(lang_format::kSoPinTriesLeft, 9));
}

TEST_F(UnlockPagesTest, TheLastSoPinTryShowsTheBlockedNotice) {
  OpenWithToken({.soPinMaxTries = 1});
  // With a single SO try, the wrong PIN blocks the SO PIN, and the blocked notice shows in the
  // notice box.
  RefuseWithWrongSoPin(L"PPMessageBox", LangText(L"53="));
}

TEST_F(UnlockPagesTest, ANewPinTheTokenRefusesLeavesNoSoLoggedIn) {
  OpenWithToken();
  // The SO PIN is right, the new user PIN too short for the token.
  world.service.Enqueue(ws::Operation::GetRequest,
                        Accepted(PinsAnswer(testsvc::EncipherServicePin(kSoPin), testsvc::EncipherServicePin("12"))));
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    SendStep1(L"0123456789", L"", false);
    Confirm(L"97531");
    return IDCANCEL;
  });
  answerer.Answer(IDOK);  // "358= "
  answerer.Answer(IDOK);  // the token's refusal
  dlg->ShowForgotPin();
  ASSERT_EQ(answerer.Seen().size(), 3u);
  // The SO PIN is right, so the tries-left text shows 10, with no try spent.
  EXPECT_EQ(answerer.Seen()[2].text, LangFormat(lang_format::kSoPinTriesLeft, 10));
  TokenLock lock;
  CK_SESSION_INFO info{};
  ASSERT_TRUE(p11::GetSessionInfo(g_hSession, info).ok());
  // The session must not be left in the SO read-write state after the refusal.
  EXPECT_NE(info.state, static_cast<CK_STATE>(CKS_RW_SO_FUNCTIONS));
}

TEST_F(UnlockPagesTest, ABrokenOrFailedConfirmationIsLoggedAndShown) {
  OpenWithToken();
  const struct {
    const char* name;
    testsvc::Answer answer;
    const char* logLine;
    const wchar_t* message;
  } cases[] = {
      {"no behaviour", Accepted(), "Invalid response", L"302="},
      {"without return", testsvc::Answer::WithoutReturn(), "has no return record", L"302="},
      {"no user PIN", Accepted(PinsAnswer(testsvc::EncipherServicePin(kSoPin), std::nullopt)),
       "Invalid response. userpin is NULL", L"302="},
      {"no SO PIN", Accepted(PinsAnswer(std::nullopt, testsvc::EncipherServicePin(kNewPin))),
       "Invalid response. sopin is NULL", L"302="},
      {"bad padding", Accepted(PinsAnswer(testsvc::EncipherServicePin(kSoPin), BadlyPaddedPin())),
       "Invalid padding userpin", L"302="},
      {"HTTP 503", testsvc::Answer::HttpError(503), "Error communication with WS. ErrorCode = 503", L"305="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.service.Enqueue(ws::Operation::GetRequest, c.answer);
    // The count is taken before each run, so every case must add a new log line of its own.
    const int logged = world.LogCount(c.logLine);
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog&) {
      SendStep1(L"0123456789", L"", false);
      Confirm(L"97531");
      // After a failure, confirm is enabled again, so the code can be sent once more.
      EXPECT_TRUE(dlg->m_forgotPin.IsItemEnabled(kConfirm));
      return IDCANCEL;
    });
    answerer.Answer(IDOK);  // "358= "
    answerer.Answer(IDOK);  // the message
    dlg->ShowForgotPin();
    ASSERT_EQ(answerer.Seen().size(), 3u);
    EXPECT_EQ(answerer.Seen()[2].text, LangText(c.message));
    EXPECT_GT(world.LogCount(c.logLine), logged);
    // No failure marks the session as logged out.
    EXPECT_EQ(dlg->m_forgotPin.m_bSessionLoggedOut, false);
  }
  // Even the badly padded case, where the new PIN was present, leaves it out of the log.
  EXPECT_EQ(world.LogText().find(kNewPin), std::string::npos);
}

TEST_F(UnlockPagesTest, ConfirmWaitsForTheAnswerAndEnterEndsNothing) {
  OpenWithToken();
  world.service.Enqueue(ws::Operation::GetRequest, testsvc::Answer::Refused(5, L"wrong code"));
  world.service.Hold(ws::Operation::GetRequest);
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    SendStep1(L"0123456789", L"", false);
    dlg->m_forgotPin.SetDlgItemText(kCode, L"97531");
    dlg->m_forgotPin.SendCommand(kConfirm);
    EXPECT_FALSE(dlg->m_forgotPin.IsItemEnabled(kConfirm));
    // Neither the second press nor the Enter that follows sends anything while the answer is held;
    // only one request is recorded.
    dlg->m_forgotPin.SendCommand(kConfirm);  // a second press sends nothing
    gui_test::PressKey(dlg->m_forgotPin.GetDlgItem(kCode), WXK_RETURN);
    world.service.Release(ws::Operation::GetRequest);
    Settle();
    EXPECT_TRUE(dlg->m_forgotPin.GetWindow()->IsShown());
    EXPECT_TRUE(dlg->m_forgotPin.IsItemEnabled(kConfirm));
    return IDCANCEL;
  });
  answerer.Answer(IDOK);  // "358= "
  answerer.Answer(IDOK);  // the refusal
  dlg->ShowForgotPin();
  ASSERT_EQ(answerer.Seen().size(), 3u);
  EXPECT_EQ(answerer.Seen()[2].text, L"wrong code");
  EXPECT_EQ(world.service.requests(ws::Operation::GetRequest).size(), 1u);
}

TEST_F(UnlockPagesTest, PinsArrivingAfterTheDialogClosedStillSetThePinAndLogOut) {
  OpenWithToken();
  world.service.Enqueue(ws::Operation::GetRequest, Accepted(ServicePins(kSoPin)));
  world.service.Hold(ws::Operation::GetRequest);
  dlg->m_bLoggedIn = 1;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    SendStep1(L"0123456789", L"", false);
    dlg->m_forgotPin.SetDlgItemText(kCode, L"97531");
    dlg->m_forgotPin.SendCommand(kConfirm);
    return IDCANCEL;  // closed while the code is checked
  });
  answerer.Answer(IDOK);  // "358= "
  answerer.Answer(IDOK);  // the new PIN, over the main window
  dlg->ShowForgotPin();
  // The window stays logged in until the held answer arrives.
  EXPECT_EQ(dlg->m_bLoggedIn, 1);
  world.service.Release(ws::Operation::GetRequest);
  // The answer is handled after the page has gone: its box opens over the main window, and the
  // log-out and the new PIN still take effect.
  Settle();
  ASSERT_EQ(answerer.Seen().size(), 3u);
  EXPECT_EQ(answerer.Seen()[2].text, LangFormat(lang_format::kUnlockedNewPin, Utf8ToWide(kNewPin)));
  EXPECT_EQ(dlg->m_bLoggedIn, 0);
  TokenLock lock;
  EXPECT_EQ(P11LoginUser(Utf8ToWide(kNewPin)), CKR_OK);
  P11Logout();
}

TEST_F(UnlockPagesTest, TheDemoServiceUnblocksABlockedToken) {
  OpenWithToken({.userPinMaxTries = 3});
  world.service.LoadFile(std::filesystem::path(KW_SOURCE_DIR) / "testbed/demo/demo_scenario.json");
  {
    TokenLock lock;
    // The user PIN is locked first, so a login with the real PIN fails with CKR_PIN_LOCKED.
    P11LockUserPin();
    EXPECT_EQ(P11LoginUser(Utf8ToWide(token.userPin)), CKR_PIN_LOCKED);
  }
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    // The e-mail that the page filled in from the demo service is sent back unchanged.
    SendStep1(L"0123456789", PageText(kForgotEmail), false);
    Confirm(L"97531");
    return IDCANCEL;
  });
  answerer.Answer(IDOK);  // "358= "
  answerer.Answer(IDOK);  // the new PIN
  dlg->ShowForgotPin();
  ASSERT_EQ(answerer.Seen().size(), 3u);
  // The demo scenario hands over kNewPin, which now opens the formerly blocked token.
  EXPECT_EQ(answerer.Seen()[2].text, LangFormat(lang_format::kUnlockedNewPin, Utf8ToWide(kNewPin)));
  TokenLock lock;
  EXPECT_EQ(P11LoginUser(Utf8ToWide(kNewPin)), CKR_OK);
  P11Logout();
}

}  // namespace
