// The main window's synchronisation showing prepared renewals: the demo's change comes up on insertion
// with the prepared subject and opens the certificate it replaces, and its token's removal drops what is
// still queued; the demo's walkthrough in both languages, on two starts of its service world; a page waits for its one run, which the token's removal does not wait for; a later request
// takes nothing of an earlier one.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/lang_text.h"
#include "pages/certs/cert_delete.h"
#include "pages/subscriber/cus_info.h"
#include "platform/text_convert.h"
#include "testbed/demo/demo_ca.h"
#include "testbed/pki/test_pki.h"
#include "testbed/service/certificate_desk.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/planted_modules.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/window_capture.h"
#include "tests/gui_support/window_manager.h"
#include "tests/support/demo_scenario.h"
#include "token/cert_names.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/token_lock.h"
#include "ui/certificate_viewer.h"
#include "ui/combo_box.h"
#include "ui/worker_threads.h"

namespace {

using gui_test::ModalAnswerer;
using gui_test::PumpUntil;
using Rows = std::vector<std::pair<std::wstring, std::wstring>>;

constexpr int kTitle = 2141;
constexpr int kRequestList = 2142;
constexpr int kViewOldCertificate = 2144;
constexpr int kPinEntry = 2026;
constexpr int kDeletionCertificate = 2174;
constexpr int kDeletionConfirm = 2175;
constexpr int kDelete = 2159;

// Chooses the certificate of the serial text in a page's list of the token's certificates.
bool ChooseCertificate(CDialog& page, int listId, const std::wstring& serial) {
  auto* list = page.GetItem<CComboBox>(listId);
  for (int i = 0; list && i < static_cast<int>(list->GetCount()); ++i) {
    if (!HexTextEquals(list->GetLBText(i), serial)) continue;
    list->SetSelection(i);
    wxCommandEvent event(wxEVT_COMBOBOX, listId);
    event.SetEventObject(list);
    event.SetInt(i);
    list->GetEventHandler()->ProcessEvent(event);
    return true;
  }
  return false;
}

struct ShownContacts {
  std::wstring phone;
  std::wstring email;
  bool operator==(const ShownContacts&) const = default;
  friend void PrintTo(const ShownContacts& shown, std::ostream* out) {
    *out << WideToUtf8(shown.phone) << " / " << WideToUtf8(shown.email);
  }
};

std::vector<std::wstring> MessageTexts(const std::vector<gui_test::SeenDialog>& seen) {
  std::vector<std::wstring> texts;
  for (const gui_test::SeenDialog& shown : seen) {
    if (shown.name == L"MessageBox") texts.push_back(shown.text);
  }
  return texts;
}

Rows ListRows(const CConfirmReq& page) {
  Rows rows;
  const auto* list = page.GetItem<wxListCtrl>(kRequestList);
  if (!list) return rows;
  for (long i = 0; i < list->GetItemCount(); ++i) {
    rows.emplace_back(list->GetItemText(i, 0).ToStdWstring(), list->GetItemText(i, 1).ToStdWstring());
  }
  return rows;
}

// The demo's CA as its service issues from it: the demo's profiles name it, so a request naming its old
// certificate by serial alone finds the certificate the service issued. Made once: a CA key is slow.
const std::string& DemoCaPem() {
  static const std::string pem = testpki::TestCa(demo::kDemoCaName).ToPem();
  return pem;
}

class PreparedRenewalWindowTest : public MainWindowTest {
 protected:
  PreparedRenewalWindowTest() : MainWindowTest(DemoCaPem()) {}

  // The token with the key pairs of A and B, certified by the service's CA, which renews them and whose
  // records list them; left out until the test inserts it.
  void MakeTokenWithAAndB() {
    token = world.bed.CreateToken({.inserted = false});
    a = world.bed.AddKeyPair(token, {.subject = {{"CN", "Holder A"}}, .certificateSerialHex = "0A1B2C",
                                     .containerName = "holder-a", .keyBits = 1024, .issuer = &world.service.ca()});
    b = world.bed.AddKeyPair(token, {.subject = {{"CN", "Holder B"}}, .certificateSerialHex = "3D4E5F",
                                     .containerName = "holder-b", .keyBits = 1024, .issuer = &world.service.ca()});
    world.service.SetDefault(
        ws::Operation::GetCertificateTypes,
        testsvc::Answer::Accepted(testsvc::CertificateRecords({a.certificate.get(), b.certificate.get()})));
  }

  // getTokenInfo answered once with these prepared requests.
  void QueueRequests(std::vector<ws::CertificateRequest> requests) {
    ws::TokenWsResponse answer;
    answer.tokenInfo.emplace();
    answer.certificateRequests = std::move(requests);
    world.service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(answer));
  }

  static ws::CertificateRequest Prepared(const wchar_t* type, const wchar_t* oldSerial, const wchar_t* commonName) {
    ws::CertificateRequest request;
    request.type = type;
    request.sessionId = L"S-" + std::wstring(oldSerial);
    request.subjectDn = std::wstring(L"CN=") + commonName + L", 0.9.2342.19200300.100.1.1=CMND:0123, ST=HN, C=VN";
    request.certType = L"PERSONAL";
    request.oldSerialNumber = oldSerial;
    request.certificationProfileId = 5;
    request.requestId = 71;
    request.keysize = 1024;
    return request;
  }

  void LogIn() const {
    TokenLock lock;
    EXPECT_EQ(P11LoginUser(Utf8ToWide(token.userPin)), CKR_OK);
  }

  std::vector<std::string> CertificatesOnToken() const {
    std::vector<std::string> certificates;
    for (const tokenbed::ObjectView& object : world.bed.Objects(token)) {
      if (object.objectClass == CKO_CERTIFICATE) certificates.push_back(object.value);
    }
    return certificates;
  }

  // The demo's token as kw-demo-token makes it, its certificate the service's CA's as in the demo's
  // world; left out until the test inserts it.
  tokenbed::KeyPairOnToken MakeDemoToken() {
    token = world.bed.CreateToken({.inserted = false});
    return world.bed.AddKeyPair(token, {.subject = {{"C", "VN"}, {"L", "Ha Noi"}, {"O", "ZEL Demo"},
                                                    {"CN", "Nguyen Van An"}, {"UID", "CMND:001089012345"}},
                                        .certificateSerialHex = "5A11D0", .containerName = "zel-demo-key",
                                        .issuer = &world.service.ca()});
  }

  // The PIN prompt answered with the token's user PIN.
  ModalAnswerer::Action EnterPin() {
    return [this](wxDialog& dialog) {
      EXPECT_EQ(&dialog, dlg->m_password.GetWindow()) << "not the PIN prompt";
      dlg->m_password.SetDlgItemText(kPinEntry, Utf8ToWide(token.userPin));
      dlg->m_password.SendCommand(IDOK);
      return gui_test::kLeaveAsEnded;
    };
  }

  static ModalAnswerer::Action Ok() {
    return [](wxDialog&) { return IDOK; };
  }

  // The deletion's code prompt answered with the code the service mailed last.
  ModalAnswerer::Action TypeMailedCode() {
    return [this](wxDialog& dialog) {
      CPassword& prompt = dlg->m_certDelete.m_codePrompt;
      EXPECT_EQ(&dialog, prompt.GetWindow()) << "not the code prompt";
      const auto mailed = world.service.requests(ws::Operation::SendMailOtp);
      const bool sent = !mailed.empty() && mailed.back().fields && mailed.back().fields->otp;
      EXPECT_TRUE(sent) << "no code was mailed";
      prompt.SetDlgItemText(kPinEntry, sent ? *mailed.back().fields->otp : std::wstring());
      prompt.SendCommand(IDOK);
      return gui_test::kLeaveAsEnded;
    };
  }

  // A tree item gated by the PIN (asked once a session), run to its page; `inside` looks at the page once
  // the service's records have come and returns how the page ends, and `after` answers the windows that
  // open over it then, in their order. What opened, the PIN prompt aside.
  std::vector<gui_test::SeenDialog> RunGatedPage(const wchar_t* key, std::function<int(wxDialog&)> inside,
                                                 std::vector<ModalAnswerer::Action> after = {}) {
    ModalAnswerer answerer;
    const bool askedForPin = !dlg->m_bLoggedIn;
    if (askedForPin) answerer.Then(EnterPin());
    answerer.Then([inside = std::move(inside)](wxDialog& page) {
      EXPECT_TRUE(PumpUntil([] { return ui::RunningWorkerCount() == 1; }));
      gui_test::PumpEvents();
      return inside(page);
    });
    for (ModalAnswerer::Action& action : after) answerer.Then(std::move(action));
    Select(L"5=");
    Select(key);
    EXPECT_TRUE(PumpUntil([&] { return answerer.Pending() == 0 && ui::RunningWorkerCount() == 1; }))
        << "the page did not run";
    gui_test::PumpEvents();
    std::vector<gui_test::SeenDialog> seen = answerer.Seen();
    if (askedForPin && !seen.empty()) seen.erase(seen.begin());
    return seen;
  }

  // The contacts "Subscriber information" and "Certificates on the token" show for the certificate.
  std::pair<ShownContacts, ShownContacts> PagesContacts(const std::wstring& serial) {
    std::pair<ShownContacts, ShownContacts> shown;
    RunGatedPage(L"45=", [&](wxDialog&) {
      CCusInfo& page = dlg->m_cusInfo;
      EXPECT_TRUE(ChooseCertificate(page, 1103, serial));
      shown.first = {page.GetDlgItemText(1159), page.GetDlgItemText(1162)};
      return IDCANCEL;
    });
    RunGatedPage(L"12=", [&](wxDialog&) {
      CCertDelete& page = dlg->m_certDelete;
      EXPECT_TRUE(ChooseCertificate(page, kDeletionCertificate, serial));
      shown.second = {page.GetDlgItemText(2157), page.GetDlgItemText(2158)};
      return IDCANCEL;
    });
    return shown;
  }

  // A start of the demo's service on the state file of its world: its first getTokenInfo answer anew.
  void StartDemoService(const std::string& thumbprint) {
    world.service.Reset();
    world.service.Load(testing_support::DemoScenario(thumbprint));
    world.service.KeepWorld(world.env.dir() / "service-world.json");
  }

  tokenbed::Token token;
  tokenbed::KeyPairOnToken a;
  tokenbed::KeyPairOnToken b;
};

TEST_F(PreparedRenewalWindowTest, TheDemosQueuedChangeShowsOnInsertionAndTheRemovalClosesIt) {
  const tokenbed::KeyPairOnToken demo = MakeDemoToken();
  world.service.Load(testing_support::DemoScenario(GetCertThumbprint(testpki::ToDer(demo.certificate.get()))));
  Open();

  CConfirmReq& page = dlg->m_confirmReq;
  Rows rows;
  std::wstring caption;
  std::wstring container;
  std::wstring viewerPem;
  ModalAnswerer answerer;
  answerer
      .Then([&](wxDialog& dialog) {
        EXPECT_EQ(dialog.GetName(), "dialog175");
        caption = dialog.GetTitle().ToStdWstring();
        EXPECT_EQ(page.GetDlgItemText(kTitle), LangText(L"244="));
        rows = ListRows(page);
        container = page.m_strOldContainer;
        gui_test::SaveScreenshot(&dialog, "confirm_req_demo_change");
        page.SendCommand(kViewOldCertificate);
        // A run going on holds the page against Escape; the token's removal closes it all the same.
        EXPECT_TRUE(page.m_run.Begin());
        gui_test::PressKey(page.GetDlgItem(kRequestList), WXK_ESCAPE);
        gui_test::PumpEvents();
        EXPECT_TRUE(dialog.IsModal());
        world.bed.Remove(token.serial);
        EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }));
        return gui_test::kLeaveAsEnded;
      })
      .Then([&](wxDialog& viewer) {
        if (auto* shown = dynamic_cast<ui::CertificateViewer*>(&viewer)) viewerPem = shown->GetPem();
        return wxID_OK;
      });
  world.bed.Insert(token.serial);
  ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 0; }));
  ASSERT_TRUE(WaitForNoToken());
  // The demo's renewal and compensation are still queued for the token that went: they are dropped.
  ASSERT_TRUE(PumpUntil([&] { return dlg->m_nTokenState == 3; })) << "the synchronisation did not end";
  EXPECT_EQ(world.LogCount("The token was removed: 2 queued operations dropped"), 1);

  EXPECT_EQ(caption, LangText(L"244="));
  EXPECT_EQ(rows, (Rows{{LangText(L"326=") + L" (*)", L"Nguyen Van An"},
                        {LangText(L"334=") + L" (*)", L"001098765432"},
                        {LangText(L"195="), L"an.nguyen@demo.example"},
                        {LangText(L"221="), L"0912345678"},
                        {LangText(L"234="), L"Hoan Kiem"},
                        {LangText(L"235="), L"Ha Noi"}}));
  EXPECT_EQ(container, L"zel-demo-key");
  EXPECT_EQ(viewerPem, Utf8ToWide(testpki::ToPem(demo.certificate.get())));
  EXPECT_EQ(answerer.Seen().size(), 2u) << "no page opens for the token that went";
}

// The demo's walkthrough in the holder's language, on two starts of its service: on the first the change
// is cancelled, the renewal and the compensation are carried out and the contacts are changed; on the
// second only the change comes again, on the certificate that now stands for the demo certificate, both
// pages show its contacts, and its deletion finds the e-mail to send its code to.
class DemoWalkthroughTest : public PreparedRenewalWindowTest, public testing::WithParamInterface<const char*> {};

TEST_P(DemoWalkthroughTest, TheWalkthroughHoldsOnTheNextStartOfItsService) {
  world.env.SetProduct("InstallLanguageId", GetParam());
  const tokenbed::KeyPairOnToken demo = MakeDemoToken();
  const std::string demoThumbprint = GetCertThumbprint(testpki::ToDer(demo.certificate.get()));
  StartDemoService(demoThumbprint);
  Open();
  CConfirmReq& page = dlg->m_confirmReq;
  CAutoRenew& prompt = dlg->m_autoRenew;

  // The change page: "View current certificate" opens the certificate it names (answered next); Cancel.
  const auto lookAtChange = [&](std::wstring& oldSerial) {
    return [&](wxDialog& dialog) {
      EXPECT_EQ(dialog.GetName(), "dialog175");
      EXPECT_EQ(page.GetDlgItemText(kTitle), LangText(L"244="));
      oldSerial = page.m_strOldSerial;
      page.SendCommand(kViewOldCertificate);
      return IDCANCEL;
    };
  };
  const auto keepViewed = [](std::wstring& viewerPem) {
    return [&](wxDialog& shown) {
      if (auto* certificate = dynamic_cast<ui::CertificateViewer*>(&shown)) viewerPem = certificate->GetPem();
      return wxID_OK;
    };
  };
  std::wstring firstOldSerial;
  std::wstring firstViewed;
  std::vector<std::wstring> firstPages;
  {
    ModalAnswerer first;
    first.Then(lookAtChange(firstOldSerial))
        .Then(keepViewed(firstViewed))
        .Then([&](wxDialog& dialog) {  // the renewal: OK, the PIN, the holder's check, "58="
          firstPages.push_back(page.GetDlgItemText(kTitle));
          page.SendCommand(IDOK);
          EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }));
          return gui_test::kLeaveAsEnded;
        })
        .Then(EnterPin())
        .Answer(IDOK)
        .Answer(IDOK)
        .Then([&](wxDialog& dialog) {  // the compensation: the PIN and OK, then "58="
          firstPages.push_back(dialog.GetName().ToStdWstring());
          prompt.SetDlgItemText(kPinEntry, Utf8ToWide(token.userPin));
          prompt.SendCommand(IDOK);
          EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }));
          return gui_test::kLeaveAsEnded;
        })
        .Answer(IDOK);
    world.bed.Insert(token.serial);
    ASSERT_TRUE(PumpUntil([&] { return first.Pending() == 0 && dlg->m_nTokenState == 3; }, std::chrono::seconds(120)))
        << "the first start's synchronisation did not end";
  }
  EXPECT_EQ(firstOldSerial, L"5A11D0");
  EXPECT_EQ(firstViewed, Utf8ToWide(testpki::ToPem(demo.certificate.get())));
  EXPECT_EQ(firstPages, (std::vector<std::wstring>{LangText(L"190="), L"dialog2032"}));
  const std::vector<testsvc::IssuedCertificate> issued = world.service.certificates().issued();
  ASSERT_EQ(issued.size(), 2u) << "the renewal's and the compensation's";
  const testsvc::IssuedCertificate& current = issued[1];
  std::vector<std::string> expected{issued[0].der, current.der};
  std::vector<std::string> onToken = CertificatesOnToken();
  std::sort(expected.begin(), expected.end());
  std::sort(onToken.begin(), onToken.end());
  EXPECT_EQ(onToken, expected) << "the compensation put its certificate in the demo certificate's place";

  const std::wstring currentSerial = Utf8ToWide(current.serialHex);
  const ShownContacts demoContacts{L"0912345678", L"an.nguyen@demo.example"};
  EXPECT_EQ(PagesContacts(currentSerial), std::make_pair(demoContacts, demoContacts));
  const ShownContacts changed{L"0987654321", L"an@changed.example"};
  RunGatedPage(
      L"45=",
      [&](wxDialog& dialog) {
        CCusInfo& contacts = dlg->m_cusInfo;
        EXPECT_TRUE(ChooseCertificate(contacts, 1103, currentSerial));
        contacts.SetDlgItemText(1159, changed.phone);
        contacts.SetDlgItemText(1162, changed.email);
        contacts.SendCommand(1169);
        EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }));
        return gui_test::kLeaveAsEnded;
      },
      {Ok()});  // "224="

  // The next start: the service anew on its world, the token put in again.
  StartDemoService(demoThumbprint);
  world.bed.Remove(token.serial);
  ASSERT_TRUE(WaitForNoToken());
  std::wstring nextOldSerial;
  std::wstring nextViewed;
  {
    ModalAnswerer next;
    next.Then(lookAtChange(nextOldSerial)).Then(keepViewed(nextViewed));
    world.bed.Insert(token.serial);
    ASSERT_TRUE(PumpUntil([&] { return next.Pending() == 0 && dlg->m_nTokenState == 3; }))
        << "the next start's synchronisation did not end";
    ASSERT_TRUE(WaitForToken());
    EXPECT_EQ(next.Seen().size(), 2u) << "what was carried out does not come again";
  }
  EXPECT_TRUE(HexTextEquals(nextOldSerial, currentSerial));
  EXPECT_EQ(nextViewed, Utf8ToWide(testpki::ToPem(testpki::CertificateFromDer(current.der).get())));
  EXPECT_EQ(PagesContacts(currentSerial), std::make_pair(changed, changed));

  // Its deletion: the code goes to the e-mail the service holds, and the mailed code takes it off the token.
  const std::vector<gui_test::SeenDialog> deletion = RunGatedPage(
      L"12=",
      [&](wxDialog&) {
        CCertDelete& deleting = dlg->m_certDelete;
        EXPECT_TRUE(ChooseCertificate(deleting, kDeletionCertificate, currentSerial));
        deleting.CheckDlgButton(kDeletionConfirm, BST_CHECKED);
        deleting.OnBnClickedConfirmCheck();
        deleting.SendCommand(kDelete);
        return gui_test::kLeaveAsEnded;
      },
      {Ok(), TypeMailedCode(), Ok()});
  EXPECT_EQ(MessageTexts(deletion), (std::vector<std::wstring>{LangText(L"810="), LangText(L"811=")}));
  EXPECT_EQ(std::ranges::count(CertificatesOnToken(), current.der), 0) << "the deleted certificate stays";
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoWalkthroughTest, testing::Values("1033", "1066"),
                         [](const testing::TestParamInfo<const char*>& language) {
                           return std::string(language.param) == "1066" ? "Vietnamese" : "English";
                         });

// Confirm pressed twice and Enter start one run; while its sendCsr hangs, Cancel, Escape and the close
// box leave the page open, the token's removal closes it, and the run's late failure reaches neither
// the next request's page nor its run state.
TEST_F(PreparedRenewalWindowTest, OneRunHoldsThePageUntilTheRemovalAndItsLateEndTouchesNoLaterPage) {
  MakeTokenWithAAndB();
  QueueRequests({Prepared(L"RENEWAL", L"0A1B2C", L"Holder A")});
  QueueRequests({Prepared(L"CHANGE_INFO", L"3D4E5F", L"Holder B")});
  // The first run's sendCsr hangs until the later page is open, then its connection drops.
  world.service.SetDefault(ws::Operation::SendCsr, testsvc::Answer::Drop());
  world.service.Hold(ws::Operation::SendCsr);
  Open();

  CConfirmReq& page = dlg->m_confirmReq;
  auto sendCsrCount = [&] { return world.service.requests(ws::Operation::SendCsr).size(); };
  std::size_t sentDuringRun = 0;
  bool laterPageStayed = false;
  ModalAnswerer answerer;
  answerer
      .Then([&](wxDialog& dialog) {
        LogIn();
        page.SendCommand(IDOK);
        page.SendCommand(IDOK);
        gui_test::PressKey(page.GetDlgItem(kRequestList), WXK_RETURN);
        EXPECT_TRUE(PumpUntil([&] { return sendCsrCount() >= 1; }));
        gui_test::PumpEvents(std::chrono::milliseconds(300));
        sentDuringRun = sendCsrCount();
        gui_test::PressKey(page.GetDlgItem(kRequestList), WXK_ESCAPE);
        page.SendCommand(IDCANCEL);
        dialog.Close();
        gui_test::PumpEvents();
        EXPECT_TRUE(dialog.IsModal()) << "the holder's ways out wait for the run";
        world.bed.Remove(token.serial);
        EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }));
        world.bed.Insert(token.serial);
        return gui_test::kLeaveAsEnded;
      })
      .Then([&](wxDialog& dialog) {
        EXPECT_EQ(page.m_strOldSerial, L"3D4E5F");
        // The first run's transport failure comes while this page is open.
        world.service.Release(ws::Operation::SendCsr);
        EXPECT_TRUE(PumpUntil([&] { return answerer.Pending() == 0; }))
            << "the first run's failure did not come";
        gui_test::PumpEvents();
        laterPageStayed = dialog.IsModal() && !page.m_run.IsGoingOn() && page.IsItemEnabled(IDOK);
        return IDCANCEL;
      })
      .Answer(IDOK);  // the first run's failure, over the main window
  world.bed.Insert(token.serial);
  ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 0 && !page.IsWindow(); }));

  EXPECT_EQ(sentDuringRun, 1u);
  EXPECT_TRUE(laterPageStayed);
  ASSERT_EQ(answerer.Seen().size(), 3u);
  EXPECT_EQ(answerer.Seen()[2].text, LangText(L"279="));
}

// The token pulled out while its queued change is shown and put back at once: nothing more opens for the
// token that went, and the compensation that the service queues again for the token back in logs in on a
// fresh session with the right PIN, which is not taken for a wrong one.
TEST_F(PreparedRenewalWindowTest, ATokenPutBackLogsInOnAFreshSession) {
  MakeTokenWithAAndB();
  const ws::CertificateRequest compensation = Prepared(L"COMPENSATION", L"3D4E5F", L"Holder B");
  QueueRequests({Prepared(L"CHANGE_INFO", L"0A1B2C", L"Holder A"), compensation});
  QueueRequests({compensation});
  world.service.SetDefault(ws::Operation::SendCsr, testsvc::Answer::Refused(3, L"Not now"));
  Open();

  CAutoRenew& prompt = dlg->m_autoRenew;
  ModalAnswerer answerer;
  answerer
      .Then([&](wxDialog& dialog) {
        EXPECT_EQ(dialog.GetName(), "dialog175");
        world.bed.Remove(token.serial);
        EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }));
        world.bed.Insert(token.serial);
        return gui_test::kLeaveAsEnded;
      })
      .Then([&](wxDialog& dialog) {
        EXPECT_EQ(dialog.GetName(), "dialog2032");
        prompt.SetDlgItemText(2026, Utf8ToWide(token.userPin));
        prompt.SendCommand(IDOK);
        EXPECT_TRUE(PumpUntil([&] { return !prompt.m_run.IsGoingOn(); }))
            << "the compensation's run did not end";
        return IDCANCEL;
      })
      .Answer(IDOK);  // what the run ended with
  world.bed.Insert(token.serial);
  ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 0 && dlg->m_nTokenState == 3; }))
      << "the token's synchronisations did not end";

  ASSERT_EQ(answerer.Seen().size(), 3u);
  EXPECT_EQ(answerer.Seen()[2].text, L"Not now") << "the login failed";
  EXPECT_EQ(world.service.requests(ws::Operation::SendCsr).size(), 1u);
  EXPECT_EQ(world.bed.PinTries(token.serial).user.triesLeft, world.bed.PinTries(token.serial).user.maxTries);
  EXPECT_EQ(world.LogCount("C_Login failed"), 0);
}

// Under a window manager the compensation's PIN prompt shows with the focus in its PIN field: a PIN
// typed at once, without a click, goes there.
TEST_F(PreparedRenewalWindowTest, TheCompensationPromptTakesAPinTypedAtOnce) {
  const gui_test::WindowManager windowManager;
  ASSERT_TRUE(windowManager.running());
  MakeTokenWithAAndB();
  QueueRequests({Prepared(L"COMPENSATION", L"3D4E5F", L"Holder B")});
  Open();

  CAutoRenew& prompt = dlg->m_autoRenew;
  std::wstring typed;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetName(), "dialog2032");
    EXPECT_TRUE(PumpUntil([&] {
      const wxWindow* focus = wxWindow::FindFocus();
      return focus && wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == &dialog;
    })) << "the prompt did not take the focus";
    gui_test::TypeTextAsIs("4711");
    typed = prompt.GetDlgItemText(2026);
    return IDCANCEL;
  });
  world.bed.Insert(token.serial);
  ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 0 && dlg->m_nTokenState == 3; }))
      << "the token's synchronisation did not end";
  EXPECT_EQ(typed, L"4711");
}

// At a first start with the demo's token in and a module of the program refused, the notice stands above
// the window alone: the three pages the start opens come once the holder has read it, never over it. The
// notice is held until the start has gone as far as it goes meanwhile: its pages open, or its configuration
// is in and the token's watch waits for the notice to go.
TEST_F(PreparedRenewalWindowTest, TheModulesNoticeStandsAboveThePagesTheStartOpens) {
  const gui_test::WindowManager windowManager;
  ASSERT_TRUE(windowManager.running());
  const tokenbed::KeyPairOnToken demo = MakeDemoToken();
  world.service.Load(testing_support::DemoScenario(GetCertThumbprint(testpki::ToDer(demo.certificate.get()))));
  world.bed.Insert(token.serial);
  const testing_support::TempDir base;
  const std::filesystem::path open =
      testing_support::PlantModule(base.path(), "open", testing_support::ModulePlace::kOpenToOthers);

  bool noticeStanding = false;
  std::vector<std::wstring> openedOverTheNotice;
  std::vector<std::wstring> shownAtTheNotice;
  const auto page = [&](wxDialog& dialog) {
    if (noticeStanding) openedOverTheNotice.push_back(dialog.GetName().ToStdWstring());
    return IDCANCEL;
  };
  ModalAnswerer answerer;
  answerer
      .Then([&](wxDialog&) {
        noticeStanding = true;
        EXPECT_TRUE(PumpUntil([&] { return dlg->m_bWatcherWaitsForNotice || !openedOverTheNotice.empty(); }));
        EXPECT_TRUE(gui_test::SyncWithWindowManager());
        shownAtTheNotice = gui_test::ShownWindowsBottomToTop();
        noticeStanding = false;
        return IDOK;
      })
      .Then(page)
      .Then(page)
      .Then(page);
  ASSERT_EQ(P11LoadModule(), 1);
  dlg = std::make_unique<CKeywardDlg>();
  dlg->m_ownModules = {{ModuleUse::kWebPages, open.string()}, {ModuleUse::kDownloads, open.string()}};
  ASSERT_TRUE(dlg->Create(nullptr, true));
  ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 0 && dlg->m_nTokenState == 3; }, std::chrono::seconds(120)))
      << "the first start's synchronisation did not end";

  ASSERT_EQ(answerer.Seen().size(), 4u) << "the notice and the start's three pages";
  EXPECT_EQ(answerer.Seen()[0].name, L"MessageBox");
  EXPECT_EQ(answerer.Seen()[0].title, LangText(L"90="));
  EXPECT_EQ(openedOverTheNotice, std::vector<std::wstring>{}) << "pages opened over the notice";
  ASSERT_FALSE(shownAtTheNotice.empty());
  EXPECT_EQ(shownAtTheNotice.back(), LangText(L"90=")) << "the notice is not shown above every other window";
}

// Two prepared renewals in one synchronisation: the second takes nothing of the first (its profile
// name, its thumbprint), so B signs the prepared hash and is replaced, while A stays.
TEST_F(PreparedRenewalWindowTest, TheSecondPreparedRenewalSignsWithAndReplacesItsOwnCertificate) {
  MakeTokenWithAAndB();
  ws::CertificateRequest forA = Prepared(L"RENEWAL", L"0A1B2C", L"Holder A");
  forA.thumbprintOldCert = Utf8ToWide(GetCertThumbprint(testpki::ToDer(a.certificate.get())));
  forA.certificationProfileName = L"Profile A";
  forA.deleteOldCertficate = false;
  ws::CertificateRequest forB = Prepared(L"RENEWAL", L"3D4E5F", L"Holder B");
  forB.deleteOldCertficate = true;
  const std::string hash = "q83vEjRWeJASNFZ4kBI0VniQEjRWeJASNFZ4kBI0Vng=";
  forB.hashList = Utf8ToWide(hash);
  QueueRequests({forA, forB});
  testsvc::Answer issuing = testsvc::Answer::Accepted();
  issuing.issueCertificates = true;
  world.service.SetDefault(ws::Operation::SendCsr, issuing);
  Open();

  CConfirmReq& page = dlg->m_confirmReq;
  Rows secondRows;
  ModalAnswerer answerer;
  answerer.Answer(IDCANCEL)  // A's page
      .Then([&](wxDialog& dialog) {
        secondRows = ListRows(page);
        LogIn();
        page.SendCommand(IDOK);
        EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }));
        return gui_test::kLeaveAsEnded;
      })
      .Answer(IDOK)   // the holder's check of the issued certificate
      .Answer(IDOK);  // "58="
  world.bed.Insert(token.serial);
  ASSERT_TRUE(WaitForToken());
  ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 0; }));

  ASSERT_FALSE(secondRows.empty());
  EXPECT_NE(secondRows[0].first, LangText(L"818=")) << "no profile row for B";
  const auto sent = world.service.requests(ws::Operation::SendCsr);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].fields && sent[0].fields->certificateRequests.size() == 1);
  const ws::CertificateRequest& request = sent[0].fields->certificateRequests[0];
  ASSERT_TRUE(request.signature);
  EXPECT_TRUE(testsvc::VerifyHashSignature(testpki::ToDer(b.certificate.get()), hash, *request.signature));
  std::vector<std::string> onToken = CertificatesOnToken();
  std::vector<std::string> expected{testpki::ToDer(a.certificate.get()), world.service.certificates().issued().at(0).der};
  std::sort(onToken.begin(), onToken.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(onToken, expected);
}

}  // namespace
