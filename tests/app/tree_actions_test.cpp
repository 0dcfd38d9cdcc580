// The tree's actions on a test token and the loopback service: the PIN gate, the busy check, each
// item's dialog with what it is handed, a repeated click, and the profile and certificate-type
// requests with their answers kept or not.
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "flows/token_certificates.h"
#include "platform/text_convert.h"
#include "tests/app/main_window_fixture.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/support/profile_sets.h"
#include "token/cert_names.h"
#include "token/certificate_keys.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/worker_threads.h"

using gui_test::ModalAnswerer;
using gui_test::PumpUntil;

namespace {

ws::TokenWsResponse ProfilesAnswer(std::vector<ws::CertificationProfiles> sets, std::vector<std::wstring> provinces) {
  ws::TokenWsResponse response;
  response.certificationProfilesAndCAs.emplace();
  response.certificationProfilesAndCAs->certificationProfiles = std::move(sets);
  response.certificationProfilesAndCAs->provinces = std::move(provinces);
  return response;
}

ws::CertificateInfo CertificateRecord(const wchar_t* serial) {
  ws::CertificateInfo record;
  record.serialNumber = serial;
  record.certType = L"PERSONAL";
  record.subjectDn = L"CN=Holder";
  return record;
}

ws::TokenWsResponse CertificateTypesAnswer(std::vector<ws::CertificateInfo> records) {
  ws::TokenWsResponse response;
  response.certificateInfos = std::move(records);
  return response;
}

// Fixture whose tests each start the main window on a fresh test token; `token` keeps the handle
// whose serial and user PIN later calls use.
class TreeActionsTest : public MainWindowTest {
 protected:
  // A token with a certificate, accepted by the window.
  void OpenWithToken(const tokenbed::TokenSpec& wanted = {}) {
    // The token is created and given a key pair before Open, so the window's first read already
    // sees a certificate; the deletion test below shows the tree is built differently once none
    // remains.
    token = world.bed.CreateToken(wanted);
    world.bed.AddKeyPair(token, {.subject = {{"CN", "Holder"}}, .containerName = "holder"});
    Open();
    // An ASSERT inside a void helper returns only from the helper; the calling test goes on
    // running, although gtest marks it failed.
    ASSERT_TRUE(WaitForToken());
  }
  // Types the PIN into the PIN prompt and confirms it.
  ModalAnswerer::Action EnterPin(const std::wstring& pin) {
    // Runs while the prompt is modal. The IDOK command ends the prompt itself, so the action
    // returns kLeaveAsEnded rather than a result code for the answerer to apply.
    return [this, pin](wxDialog&) {
      dlg->m_password.SetDlgItemText(2026, pin);
      dlg->m_password.SendCommand(IDOK);
      return gui_test::kLeaveAsEnded;
    };
  }
  // Runs what follows a selection until the window is idle again: an action's continuation may start
  // the next worker (profiles, then certificate types), so idle means no worker after the events ran.
  void Settle() {
    // One worker always stays running, so a count of 1 means idle. After each wait the pumped
    // events may start the next worker, so the loop repeats until the count is still 1 after
    // pumping. For example, an action that fetches profiles and then certificate types goes round
    // twice.
    do {
      ASSERT_TRUE(PumpUntil([] { return ui::RunningWorkerCount() == 1; }));
      gui_test::PumpEvents();
    } while (ui::RunningWorkerCount() != 1);
  }
  // Another item is selected first, so selecting `key` is a change of selection each time, even
  // when the same key runs twice in a row.
  void Run(const wchar_t* key) {
    Select(L"5=");
    Select(key);
    Settle();
  }

  tokenbed::Token token;
};

// The three steps share one token and must run in order. The wrong PIN spends one of the five
// tries, and the third step sets the user counter to zero left, so the same wrong PIN then meets a
// locked token.
TEST_F(TreeActionsTest, ThePinGateRefusesAShortAWrongAndALockedPin) {
  OpenWithToken({.userPinMaxTries = 5});
  const std::wstring caption = Text(L"90=");
  struct Step {
    const char* name;
    std::wstring pin;
    std::function<void()> before;
    std::wstring boxName;
    std::wstring boxText;
  };
  // Worked numbers: "123" has 3 characters, below the lower bound of 4 that the message is
  // formatted with. After one wrong try out of 5 maximum, the tries-left text ends in "4".
  const Step steps[] = {
      {"one character short", L"123", {}, L"MessageBox", LangFormat(lang_format::kPinLengthBounds, 4ul, 255ul)},
      {"wrong", L"87654321", {}, L"MessageBox", Text(L"54=") + L"4"},
      {"locked", L"87654321", [&] { world.bed.SetPinTries(token.serial, {.user = {5, 0}, .so = {10, 10}}); },
       L"PPMessageBox", Text(L"53=")},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The change to the tries runs before the answerer is armed and the item selected, so the
    // token is already locked when the prompt appears.
    if (step.before) step.before();
    ModalAnswerer answerer;
    // The first scripted answer types the PIN into the prompt; the second confirms the refusal box
    // that follows.
    answerer.Then(EnterPin(step.pin)).Answer(IDOK);
    Run(L"46=");
    // Exactly two dialogs, the prompt and the refusal, mean the item's own dialog never opened.
    ASSERT_EQ(answerer.Pending(), 0u);
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[0].name, L"dialog2025");
    EXPECT_EQ(answerer.Seen()[1].name, step.boxName);
    EXPECT_EQ(answerer.Seen()[1].text, step.boxText);
    // After every refusal the window stays logged out and shows the about page again.
    EXPECT_EQ(dlg->m_bLoggedIn, 0);
    EXPECT_TRUE(dlg->m_about.GetWindow()->IsShown());
  }
}

TEST_F(TreeActionsTest, OnePassedGateOpensLaterDialogsAtOnceUntilThePinChanges) {
  OpenWithToken();
  // Items "46=" and "45=" both wait for a certificate-types answer before they open, so this
  // answer is set as the default rather than queued once.
  world.service.SetDefault(ws::Operation::GetCertificateTypes,
                           testsvc::Answer::Accepted(CertificateTypesAnswer({CertificateRecord(L"0a1b2c")})));
  {
    ModalAnswerer answerer;
    // The token's real user PIN, widened for the prompt; IDCANCEL then closes the item's dialog
    // that opens after the gate.
    answerer.Then(EnterPin(Utf8ToWide(token.userPin))).Answer(IDCANCEL);
    Run(L"46=");
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[1].name, L"dialog2087");
    EXPECT_EQ(dlg->m_bLoggedIn, 1);
  }
  {
    ModalAnswerer answerer;  // no prompt this time
    answerer.Answer(IDCANCEL);
    Run(L"45=");
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].name, L"dialog145");
  }
  // A PIN change logged the session out: the next action asks again, the certificate page logs out.
  dlg->m_pinCode.m_bPinChanged = true;
  dlg->m_certificates.m_bLoggedIn = true;
  {
    ModalAnswerer answerer;
    answerer.Answer(IDCANCEL);  // the prompt, cancelled: nothing else, nothing shown
    Run(L"45=");
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].name, L"dialog2025");
    // The cancelled prompt still clears all three flags: the window's log-in, the certificate
    // page's log-in and the PIN-changed mark.
    EXPECT_EQ(dlg->m_bLoggedIn, 0);
    EXPECT_FALSE(dlg->m_certificates.m_bLoggedIn);
    EXPECT_FALSE(dlg->m_pinCode.m_bPinChanged);
  }
}

// ShowForgotPin is called directly. The page reports a logged-out session and ends with IDOK, and
// the window then clears both log-in flags and moves the selection to the "2=" item.
TEST_F(TreeActionsTest, APinResetOnlineLogsOutAndShowsThePinChange) {
  OpenWithToken();
  dlg->m_bLoggedIn = 1;
  dlg->m_certificates.m_bLoggedIn = true;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    // Checked inside the run, since the endpoint must already be set when the page is shown.
    EXPECT_EQ(dlg->m_forgotPin.m_strWsUrl, dlg->m_strWsUrl);
    dlg->m_forgotPin.m_bSessionLoggedOut = true;  // as the reset leaves it
    dlg->m_forgotPin.EndDialog(IDOK);
    return gui_test::kLeaveAsEnded;
  });
  dlg->ShowForgotPin();
  // The dialog's run has returned; pumping lets the follow-up that the window queued after it run
  // before the checks.
  gui_test::PumpEvents();
  EXPECT_EQ(answerer.Pending(), 0u);
  EXPECT_EQ(dlg->m_bLoggedIn, 0);
  EXPECT_FALSE(dlg->m_certificates.m_bLoggedIn);
  EXPECT_EQ(SelectedText(), Text(L"2="));
  EXPECT_TRUE(dlg->m_pinCode.GetWindow()->IsShown());
}

// Logged in, with several certificates allowed. For each item, the dialog name and the fields it
// was handed are checked inside its run, and then the dialog is cancelled.
TEST_F(TreeActionsTest, EachItemOpensItsDialogWithWhatItNeeds) {
  OpenWithToken();
  const std::vector<ws::CertificateInfo> records = {CertificateRecord(L"0a1b2c"), CertificateRecord(L"0d0e0f")};
  world.service.SetDefault(ws::Operation::GetCertificateTypes, testsvc::Answer::Accepted(CertificateTypesAnswer(records)));
  world.service.SetDefault(
      ws::Operation::GetCertificationProfilesAndCAs,
      testsvc::Answer::Accepted(ProfilesAnswer({ProfileSet(L"CA 1", false), ProfileSet(L"CA 2", true)}, {L"Hue"})));
  // The flags are set before the tree is emptied and refilled, so FillTree builds the items for
  // this state rather than for the state found at opening.
  dlg->m_bLoggedIn = 1;
  dlg->m_bAllowMultipleCerts = 1;
  dlg->m_tree->DeleteAllItems();
  dlg->FillTree();
  const std::string endpoint = dlg->m_strWsUrl;
  // A page's default authority and the whole answer are the main window's.
  const auto profilesHandedOver = [this](const auto& defaultCa, const auto& profilesAndCAs) {
    EXPECT_TRUE(defaultCa);
    EXPECT_EQ(defaultCa, dlg->m_pDefaultProfiles);
    EXPECT_EQ(profilesAndCAs, dlg->m_pProfilesAndCAs);
    // Guards the dereference, so a null default fails only the EXPECT_TRUE above.
    if (defaultCa) {
      EXPECT_EQ(defaultCa->caName, L"CA 2");
    }
  };

  // `check` runs inside the modal run, while the page's fields still hold what it was handed.
  const struct {
    const wchar_t* key;
    const wchar_t* dialog;
    std::function<void()> check;  // inside the dialog's run
  } cases[] = {
      {L"40=", L"dialog139", [&] {
         EXPECT_EQ(dlg->m_renew.m_strWsUrl, endpoint);
         EXPECT_FALSE(dlg->m_renew.m_bNewKeyPair);
         EXPECT_FALSE(dlg->m_renew.m_bBackupKey);
         EXPECT_EQ(dlg->m_renew.m_certificateInfos, records);
         profilesHandedOver(dlg->m_renew.m_pCaProfiles, dlg->m_renew.m_pProfilesAndCAs);
       }},
      {L"244=", L"dialog2028", [&] {
         EXPECT_EQ(dlg->m_reqChangeInfo.m_strWsUrl, endpoint);
         EXPECT_FALSE(dlg->m_reqChangeInfo.m_bPrepared);
         EXPECT_FALSE(dlg->m_reqChangeInfo.m_bNewKeyPair);
         EXPECT_FALSE(dlg->m_reqChangeInfo.m_bBackupKey);
         EXPECT_EQ(dlg->m_reqChangeInfo.m_provinces, std::vector<std::wstring>{L"Hue"});
         EXPECT_EQ(dlg->m_reqChangeInfo.m_certificateInfos, records);
         profilesHandedOver(dlg->m_reqChangeInfo.m_pCaProfiles, dlg->m_reqChangeInfo.m_pProfilesAndCAs);
       }},
      {L"46=", L"dialog2087", [&] {
         EXPECT_EQ(dlg->m_reqLicense.m_strWsUrl, endpoint);
         EXPECT_EQ(dlg->m_reqLicense.m_certInfos, records);
       }},
      {L"12=", L"dialog2145", [&] {
         EXPECT_EQ(dlg->m_certDelete.m_strWsUrl, endpoint);
         EXPECT_EQ(dlg->m_certDelete.m_certInfos, records);
       }},
      {L"45=", L"dialog145", [&] {
         EXPECT_EQ(dlg->m_cusInfo.m_strWsUrl, endpoint);
         EXPECT_FALSE(dlg->m_cusInfo.m_bContactRequired);
         EXPECT_EQ(dlg->m_cusInfo.m_certificateInfos, records);
       }},
      {L"300=", L"dialog141", [&] { EXPECT_EQ(dlg->m_reqUnlock.m_strWsUrl, endpoint); }},
      {L"352=", L"dialog174", [&] { EXPECT_EQ(dlg->m_forgotPin.m_strWsUrl, endpoint); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(Text(c.key)));
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& dialog) {
      EXPECT_EQ(dialog.GetName().ToStdWstring(), c.dialog);
      c.check();
      return IDCANCEL;
    });
    Run(c.key);
    EXPECT_EQ(answerer.Pending(), 0u);
    EXPECT_TRUE(dlg->m_about.GetWindow()->IsShown());
  }
  // After all the cases, the window keeps the certificate-type records from the last answer, and
  // the profiles were requested only once across all the items, so the first answer is reused.
  EXPECT_EQ(dlg->m_certificateInfos, records);
  EXPECT_EQ(world.service.requests(ws::Operation::GetCertificationProfilesAndCAs).size(), 1u);  // fetched once

  // Registration: the request method first; a new registration then opens the form.
  ModalAnswerer answerer;
  // The first dialog is the request-method page. It is given an empty code and ended with IDOK,
  // which is the path to a new registration, so the second dialog must be the registration form.
  answerer.Then([&](wxDialog&) {
    EXPECT_EQ(dlg->m_authInfo.m_strWsUrl, endpoint);
    EXPECT_EQ(dlg->m_authInfo.m_strTokenSerial, dlg->m_strTokenSerial);
    dlg->m_authInfo.m_strAuthCode.clear();
    dlg->m_authInfo.EndDialog(IDOK);
    return gui_test::kLeaveAsEnded;
  });
  // The form starts from its defaults: the country, no backup key, a last response code of 0 and
  // empty contacts, together with the window's provinces and profile objects.
  answerer.Then([&](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetName(), "dialog1230");
    EXPECT_EQ(dlg->m_regCert.m_strWsUrl, endpoint);
    EXPECT_EQ(dlg->m_regCert.m_strCountry, L"VN");
    EXPECT_FALSE(dlg->m_regCert.m_bBackupKeyEnabled);
    EXPECT_EQ(dlg->m_regCert.m_nLastResponseCode, 0);
    EXPECT_TRUE(dlg->m_regCert.m_strPhoneContract.empty());
    EXPECT_TRUE(dlg->m_regCert.m_strEmailContract.empty());
    EXPECT_EQ(dlg->m_regCert.m_provinces, std::vector<std::wstring>{L"Hue"});
    EXPECT_EQ(dlg->m_regCert.m_pCaProfiles, dlg->m_pDefaultProfiles);
    EXPECT_EQ(dlg->m_regCert.m_pProfilesAndCAs, dlg->m_pProfilesAndCAs);
    EXPECT_TRUE(dlg->m_regCert.m_pCaProfiles);
    if (dlg->m_regCert.m_pCaProfiles) {
      EXPECT_EQ(dlg->m_regCert.m_pCaProfiles->caName, L"CA 2");
    }
    return IDCANCEL;
  });
  Run(L"239=");
  EXPECT_EQ(answerer.Pending(), 0u);
}

// The window still believes a certificate exists. ShowCertDelete finds none, and the window then
// reads the token again and rebuilds the tree for a token without a certificate.
TEST_F(TreeActionsTest, TheCertificateDeletionRebuildsTheTreeOfATokenLeftWithout) {
  OpenWithToken();
  dlg->m_bLoggedIn = 1;
  // The certificate went from the token behind the window's back: the page finds none.
  for (const TokenCertificate& entry : ReadTokenCertificateList()) ASSERT_TRUE(P11DeleteCertificateWithKeys(*entry.certificate));
  ModalAnswerer answerer;
  answerer.Answer(IDCANCEL);
  dlg->ShowCertDelete();
  Settle();
  EXPECT_EQ(answerer.Seen().at(0).name, L"dialog2145");
  // The window reads the token again on a worker of its own and rebuilds the tree from what it finds.
  EXPECT_TRUE(PumpUntil([this] { return dlg->m_bNoCertificate == 1; })) << "the tree never followed the token";
  // The rebuilt tree has the "239=" item and no longer has the "40=" item.
  EXPECT_TRUE(FindItem(Text(L"239=")).IsOk());
  EXPECT_FALSE(FindItem(Text(L"40=")).IsOk());
}

// For each of the three state values, the three guarded items show only the "271=" message, while
// "46=" still opens its dialog.
TEST_F(TreeActionsTest, TheBusyCheckGuardsRenewalRegistrationAndChangesOnly) {
  OpenWithToken();
  dlg->m_bLoggedIn = 1;
  dlg->m_bAllowMultipleCerts = 1;
  dlg->m_tree->DeleteAllItems();
  dlg->FillTree();
  for (const int state : {0, 1, 2}) {
    dlg->m_nTokenState = state;
    for (const wchar_t* key : {L"40=", L"239=", L"244="}) {
      ModalAnswerer answerer;
      answerer.Answer(IDOK);
      Run(key);
      // Streaming `state` into the failure message names the state that broke.
      ASSERT_EQ(answerer.Seen().size(), 1u) << state;
      EXPECT_EQ(answerer.Seen()[0].text, Text(L"271="));
    }
    ModalAnswerer answerer;  // not guarded: the document dialog opens
    answerer.Answer(IDCANCEL);
    Run(L"46=");
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].name, L"dialog2087");
  }
}

// A click on an action item that is already selected runs the action again; two clicks on a page
// item leave only the page shown.
TEST_F(TreeActionsTest, ARepeatedClickRunsAnActionAgainButNotAPage) {
  OpenWithToken();
  dlg->m_bLoggedIn = 1;
  const auto clickOn = [this](const wchar_t* key) {
    wxRect row;
    // With textOnly set to true, the rectangle is the label's, and the click lands at its centre.
    // The ASSERT returns only from the lambda.
    ASSERT_TRUE(dlg->m_tree->GetBoundingRect(FindItem(Text(key)), row, true));
    gui_test::ClickAt(dlg->m_tree, wxPoint(row.x + row.width / 2, row.y + row.height / 2));
    Settle();
  };
  {
    ModalAnswerer answerer;  // the selection before the clicks opens the dialog once
    answerer.Answer(IDCANCEL);
    Run(L"46=");
    EXPECT_EQ(answerer.Pending(), 0u);
  }
  for (int click = 0; click < 2; ++click) {
    ModalAnswerer answerer;
    answerer.Answer(IDCANCEL);
    clickOn(L"46=");
    EXPECT_EQ(answerer.Pending(), 0u) << click;
  }
  ModalAnswerer none;  // the token information page: a repeated click does nothing
  clickOn(L"260=");
  clickOn(L"260=");
  EXPECT_TRUE(dlg->m_tokenInfo.GetWindow()->IsShown());
}

// Accepted answers replace the stored profiles and certificate types. A refusal shows the
// service's text, while an HTTP error, a dropped connection and an accepted answer without a
// record leave the stored values as they were.
TEST_F(TreeActionsTest, ServiceAnswersReplaceTheRecordsAndFailuresKeepThem) {
  OpenWithToken();
  // Each fetch passes a completion callback and pumps until it has run, so every queued answer is
  // used before the next one is queued.
  const auto fetchProfiles = [this] {
    bool done = false;
    dlg->GetCertificationProfilesAndCAs([&] { done = true; });
    EXPECT_TRUE(PumpUntil([&] { return done; }));
  };
  const auto fetchTypes = [this] {
    bool done = false;
    dlg->GetCertificateTypes([&] { done = true; });
    EXPECT_TRUE(PumpUntil([&] { return done; }));
  };

  // B and C are both flagged, and the default becomes C, the later of the two.
  world.service.Enqueue(ws::Operation::GetCertificationProfilesAndCAs,
                        testsvc::Answer::Accepted(ProfilesAnswer(
                            {ProfileSet(L"A", false), ProfileSet(L"B", true), ProfileSet(L"C", true)}, {L"Hue"})));
  fetchProfiles();
  ASSERT_TRUE(dlg->m_pDefaultProfiles);
  EXPECT_EQ(dlg->m_pDefaultProfiles->caName, L"C");
  // The pointer is kept so that later failures can be checked against the very same object.
  const auto kept = dlg->m_pProfilesAndCAs;

  ModalAnswerer answerer;
  answerer.Answer(IDOK);
  // A refusal with code 3 and text holding markup and non-ASCII characters; the box must show that
  // text unchanged under the "90=" caption.
  world.service.Enqueue(ws::Operation::GetCertificationProfilesAndCAs, testsvc::Answer::Refused(3, L"Từ chối <x>"));
  fetchProfiles();
  ASSERT_EQ(answerer.Seen().size(), 1u);
  EXPECT_EQ(answerer.Seen()[0].text, L"Từ chối <x>");
  EXPECT_EQ(answerer.Seen()[0].title, Text(L"90="));
  world.service.Enqueue(ws::Operation::GetCertificationProfilesAndCAs, testsvc::Answer::HttpError(503));
  fetchProfiles();
  world.service.Enqueue(ws::Operation::GetCertificationProfilesAndCAs,
                        testsvc::Answer::Accepted(ws::TokenWsResponse{}));  // no record
  fetchProfiles();
  // After a refusal, an HTTP 503 and an accepted answer without a record, the window still holds
  // the same pointer, the same default and the same provinces.
  EXPECT_EQ(dlg->m_pProfilesAndCAs, kept);
  EXPECT_EQ(dlg->m_pDefaultProfiles->caName, L"C");
  EXPECT_EQ(dlg->m_provinces, std::vector<std::wstring>{L"Hue"});
  // Only the refusal opened a box; the other two failures showed nothing.
  EXPECT_EQ(answerer.Seen().size(), 1u);  // a failure is only logged

  world.service.Enqueue(ws::Operation::GetCertificateTypes,
                        testsvc::Answer::Accepted(CertificateTypesAnswer({CertificateRecord(L"01")})));
  fetchTypes();
  // Exactly one certificate-types request has been made in this test. It carries the thumbprint
  // computed from the first certificate's DER and the window's token serial.
  const auto requests = world.service.requests(ws::Operation::GetCertificateTypes);
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_EQ(requests[0].fields->certificateRequests.size(), 1u);
  EXPECT_EQ(requests[0].fields->certificateRequests[0].thumbprint,
            Utf8ToWide(GetCertThumbprint(dlg->m_certContexts.at(0)->der())));
  EXPECT_EQ(requests[0].fields->tokenInfo->tokenSn, dlg->m_strTokenSerial);
  // A dropped connection leaves the records from the earlier accepted answer in place.
  world.service.Enqueue(ws::Operation::GetCertificateTypes, testsvc::Answer::Drop());
  fetchTypes();
  EXPECT_EQ(dlg->m_certificateInfos, std::vector<ws::CertificateInfo>{CertificateRecord(L"01")});
}

}  // namespace
