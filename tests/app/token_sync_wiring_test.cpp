// The main window as the synchronisation's host: an accepted token is reported to the service, the
// tree's actions wait until its synchronisation has ended, the answer reaches the window, its notice
// shows whole lines within the screen, a removal cancels the synchronisation's page, one
// synchronisation runs at a time, a chosen authentication code fetches its prepared request, and a
// new registration without a code opens the free form.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/eventfilter.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>

#include "core/lang_text.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "testbed/service/certificate_desk.h"
#include "testbed/service/soap_codec.h"
#include "testbed/service/pin_transport.h"
#include "tests/app/main_window_fixture.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/message_box_checks.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/wait_window.h"
#include "tests/support/bad_utf8_samples.h"
#include "tests/support/build_values.h"
#include "tests/support/profile_sets.h"
#include "token/p11_session.h"
#include "ui/combo_box.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/input_block.h"
#include "ui/ticker.h"
#include "ui/ui_bridge.h"
#include "ui/worker_threads.h"
#include "ws/shown_message.h"

using gui_test::ModalAnswerer;
using gui_test::PumpUntil;

namespace {

using Clock = std::chrono::steady_clock;

class TokenSyncWiringTest : public MainWindowTest {
 protected:
  void SetUp() override {
    token = world.bed.CreateToken({.inserted = false});
    world.bed.AddKeyPair(token, {.subject = {{"CN", "Holder"}}, .containerName = "holder"});
  }
  // getTokenInfo's answer: the revocation of the serial with the PINs of its DELETE_REVOKED_CERT
  // behaviour (the new user PIN "97531975").
  ws::TokenWsResponse RevocationBySerial(const std::wstring& serial) const {
    ws::CertificateRequest revocation;
    revocation.type = L"REVOKE";
    revocation.requestId = 61;
    revocation.serialNumber = serial;
    ws::TokenBehavior pins;
    pins.type = L"DELETE_REVOKED_CERT";
    pins.sopin = testsvc::EncipherServicePin(token.soPin);
    pins.userpin = testsvc::EncipherServicePin("97531975");
    ws::TokenWsResponse answer;
    answer.certificateRequests = {revocation};
    answer.tokenBehaviors = {pins};
    return answer;
  }
  bool SyncRequested(std::size_t count) {
    return PumpUntil([&] { return world.service.requests(ws::Operation::GetTokenInfo).size() >= count; });
  }

  tokenbed::Token token;
};

TEST_F(TokenSyncWiringTest, TheTreesActionsWaitUntilTheSynchronisationHasEnded) {
  world.service.Hold(ws::Operation::GetTokenInfo);
  Open();
  world.bed.Insert(token.serial);
  ASSERT_TRUE(SyncRequested(1));
  ASSERT_TRUE(PumpUntil([this] { return dlg->m_bTokenPresent && FindItem(Text(L"40=")).IsOk(); }));
  EXPECT_LT(dlg->m_nTokenState, 3);
  {
    ModalAnswerer answerer;
    answerer.Answer(IDOK);
    dlg->m_bLoggedIn = 1;
    Select(L"40=");
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].text, Text(L"271="));
  }
  world.service.Release(ws::Operation::GetTokenInfo);
  ASSERT_TRUE(WaitForToken());
  EXPECT_EQ(dlg->m_nTokenState, 3);

  const auto request = world.service.requests(ws::Operation::GetTokenInfo).at(0);
  ASSERT_TRUE(request.fields);
  EXPECT_EQ(request.fields->tokenInfo->tokenSn, Utf8ToWide(token.serial));
  EXPECT_EQ(request.fields->certificateRequests.size(), 1u);
}

TEST_F(TokenSyncWiringTest, TheServicesAnswerReachesTheWindow) {
  ws::TokenWsResponse answer;
  answer.allowMultipleCertificatePerToken = true;
  answer.tokenInfo.emplace();
  answer.tokenInfo->stickerContent = L"Tin tức của dịch vụ";
  answer.tokenInfo->stickerUrl = L"https://news.example/";
  answer.tokenInfo->stickerTextColor = L"#FFFFFF";
  answer.tokenInfo->stickerBgrColor = L"#3C5795";
  answer.tokenInfo->enableMenulink = true;
  answer.tokenInfo->menulinkName = L"Dịch vụ";
  answer.tokenInfo->menulinkUrl = L"https://menu.example/";
  world.service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(answer));
  Open();
  world.bed.Insert(token.serial);
  ASSERT_TRUE(WaitForToken());
  ASSERT_TRUE(SyncRequested(1));
  EXPECT_EQ(dlg->m_bAllowMultipleCerts, 1);
  EXPECT_TRUE(FindItem(Text(L"239=")).IsOk());
  EXPECT_EQ(dlg->m_strTickerText, L"Tin tức của dịch vụ");
  EXPECT_EQ(dlg->m_strLinkUrl, L"https://news.example/");
  EXPECT_EQ(dlg->m_clrTickerBack[0], 0x95573Cu);
  EXPECT_EQ(dlg->m_strMenuLinkName, L" Dịch vụ");
  EXPECT_EQ(dlg->m_about.m_strUrl, L"https://menu.example/");
  EXPECT_EQ(SelectedText(), L" Dịch vụ");
}

// getTokenInfo refused with a text of bytes that are no UTF-8 and references to no character: the box
// shows the text with each bad spot one U+FFFD and the rest kept, and no toolkit assertion comes up (the
// test run fails on any).
TEST_F(TokenSyncWiringTest, ARefusalTextThatIsNoTextShowsValidInTheBox) {
  std::string message;
  std::wstring read;
  for (const test_texts::BadBytes& c : test_texts::BadUtf8()) {
    message += c.bytes + " ";
    read += c.read + L" ";
  }
  message += std::string("&#0;&#xD800;&#x110000;\0.", 24);
  read += L"\uFFFD\uFFFD\uFFFD\uFFFD.";
  constexpr char kPlaceholder[] = "REFUSAL-TEXT";
  std::string xml = testsvc::EncodeResponse(ws::Operation::GetTokenInfo,
                                            testsvc::Answer::Refused(7, Utf8ToWide(kPlaceholder)).response,
                                            ws::NamespaceTable(world.service.serviceNamespace()));
  xml.replace(xml.find(kPlaceholder), sizeof kPlaceholder - 1, message);
  world.service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Body(xml));
  Open();
  ModalAnswerer answerer;
  answerer.Answer(IDOK);
  world.bed.Insert(token.serial);
  ASSERT_TRUE(WaitForToken());
  ASSERT_EQ(answerer.Seen().size(), 1u);
  EXPECT_TRUE(answerer.Seen()[0].text == ws::ShownMessage(read)) << WideToUtf8(answerer.Seen()[0].text);
}

// The service's pushed notice, however long, shows in the notice box as a refusal's message does: cut
// with "…" where a box would not hold it, broken within the box, every line whole on the screen.
TEST_F(TokenSyncWiringTest, ThePushedNoticeIsCutAndBrokenWithinTheBox) {
  Open();
  for (const gui_test::ServiceMessageCase& c : gui_test::ServiceMessageCases()) {
    SCOPED_TRACE(c.name);
    ws::TokenWsResponse answer;
    answer.tokenInfo.emplace();
    answer.tokenInfo->textPushNotice = c.message;
    world.service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(answer));
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& box) {
      EXPECT_EQ(box.GetName(), "PPMessageBox");
      const gui_test::ShownNotice shown = gui_test::CheckNoticeBox(box);
      EXPECT_EQ(shown.cutShown, c.cut);
      EXPECT_TRUE(gui_test::Joined(shown.lines) == gui_test::WithLineBreaksAs(ws::ShownMessage(c.message), L""))
          << gui_test::Joined(shown.lines).size() << " characters shown";
      return IDOK;
    });
    world.bed.Insert(token.serial);
    ASSERT_TRUE(WaitForToken());
    EXPECT_EQ(answerer.Seen().size(), 1u);
    world.bed.Remove(token.serial);
    ASSERT_TRUE(WaitForNoToken());
  }
}

TEST_F(TokenSyncWiringTest, ARemovalCancelsThePageTheSynchronisationRuns) {
  ws::TokenWsResponse answer;
  answer.requireCustomerInfo = true;
  answer.tokenInfo.emplace();
  world.service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(answer));
  Open();
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& page) {
    EXPECT_EQ(page.GetName(), "dialog145");
    EXPECT_TRUE(dlg->m_cusInfo.m_bContactRequired);
    world.bed.Remove(token.serial);
    EXPECT_TRUE(PumpUntil([&] { return !page.IsModal(); }));
    return gui_test::kLeaveAsEnded;
  });
  world.bed.Insert(token.serial);
  ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 0; }));
  ASSERT_TRUE(WaitForNoToken());
  EXPECT_EQ(dlg->m_nTokenState, 3);
  EXPECT_EQ(answerer.Seen().size(), 1u);  // the token is gone: the page is not asked again
}

TEST_F(TokenSyncWiringTest, ATokenBackWhileItsSynchronisationRunsIsReadWhenItHasEnded) {
  std::mutex mutex;
  std::vector<Clock::time_point> reports;
  world.service.OnRequest([&](const testsvc::RecordedRequest& request) {
    std::lock_guard lock(mutex);
    if (request.operation == ws::Operation::GetTokenInfo) reports.push_back(Clock::now());
  });
  world.service.Hold(ws::Operation::GetTokenInfo);
  Open();
  world.bed.Insert(token.serial);
  ASSERT_TRUE(SyncRequested(1));
  world.bed.Remove(token.serial);
  ASSERT_TRUE(PumpUntil([this] { return !dlg->m_bTokenPresent; }));
  world.bed.Insert(token.serial);
  ASSERT_TRUE(PumpUntil([this] { return dlg->m_bTokenPresent; }));
  EXPECT_LT(dlg->m_nTokenState, 3);
  const Clock::time_point released = Clock::now();
  world.service.Release(ws::Operation::GetTokenInfo);
  ASSERT_TRUE(SyncRequested(2));
  ASSERT_TRUE(WaitForToken());
  std::lock_guard lock(mutex);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_GE(reports[1], released);  // the second report waited for the first answer
}

TEST_F(TokenSyncWiringTest, AnAuthenticationCodeFetchesItsPreparedRequest) {
  Open();
  world.bed.Insert(token.serial);
  ASSERT_TRUE(WaitForToken());
  dlg->m_bLoggedIn = 1;
  dlg->m_bAllowMultipleCerts = 1;
  dlg->RebuildTree();
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    dlg->m_authInfo.m_strAuthCode = L"123456";
    dlg->m_authInfo.EndDialog(IDOK);
    return gui_test::kLeaveAsEnded;
  });
  Select(L"239=");
  ASSERT_TRUE(PumpUntil([&] { return !world.service.requests(ws::Operation::GetRequest).empty(); }));
  EXPECT_EQ(world.service.requests(ws::Operation::GetRequest)[0].fields->otp, L"123456");
  EXPECT_EQ(dlg->m_strAuthCode, L"123456");
  EXPECT_TRUE(PumpUntil([] { return ui::RunningWorkerCount() == 1; }));
}

// A revocation by serial alone takes only certificates of the service's CAs, which the synchronisation
// learns from the service's records of the token's certificates: another issuer's certificate with the
// same serial stays with its keys. The profile sets are not asked for: their caName names no CA.
TEST_F(TokenSyncWiringTest, ARevocationBySerialAloneLearnsTheServicesCasFromItsRecords) {
  const testpki::TestCa otherCa("KW Other CA", 1024);
  const auto holders = [&](const char* container, const testpki::TestCa& issuer) {
    return world.bed.AddKeyPair(token, {.subject = {{"CN", container}}, .certificateSerialHex = "0B0B",
                                        .containerName = container, .keyBits = 1024, .issuer = &issuer});
  };
  const auto revoked = holders("revoked", world.service.ca());
  const auto stranger = holders("stranger", otherCa);
  world.service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(RevocationBySerial(L"0b0b")));
  world.service.SetDefault(ws::Operation::GetCertificateTypes,
                           testsvc::Answer::Accepted(testsvc::CertificateRecords({revoked.certificate.get()})));

  Open();
  world.bed.Insert(token.serial);
  ASSERT_TRUE(WaitForToken());

  EXPECT_TRUE(world.service.requests(ws::Operation::GetCertificationProfilesAndCAs).empty());
  token.userPin = "97531975";
  EXPECT_EQ(world.bed.KeyObjectsOf(token, revoked), 0);
  EXPECT_EQ(world.bed.KeyObjectsOf(token, stranger), 2);
  std::vector<std::string> certificates;
  for (const tokenbed::ObjectView& object : world.bed.Objects(token)) {
    if (object.objectClass == CKO_CERTIFICATE) certificates.push_back(object.value);
  }
  EXPECT_EQ(std::count(certificates.begin(), certificates.end(), testpki::ToDer(revoked.certificate.get())), 0);
  EXPECT_EQ(std::count(certificates.begin(), certificates.end(), testpki::ToDer(stranger.certificate.get())), 1);
  EXPECT_EQ(world.service.requests(ws::Operation::SetStatusInfo).size(), 1u);
}

// Notes, while it stands, whether a wait window ("dialog2034") showed and whether the main window's input
// was held back at any event, as it is from the moment a worker's wait begins: a call made under a wait
// window leaves its trace here however short it was.
class WaitWatch : public wxEventFilter {
 public:
  explicit WaitWatch(const wxWindow* main) : m_main(main) { wxEvtHandler::AddFilter(this); }
  ~WaitWatch() override { wxEvtHandler::RemoveFilter(this); }
  WaitWatch(const WaitWatch&) = delete;
  WaitWatch& operator=(const WaitWatch&) = delete;

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown()) {
      const auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
      if (window && window->GetName() == "dialog2034") waitShown = true;
    }
    if (ui::IsInputBlocked(m_main)) mainHeld = true;
    return Event_Skip;
  }

  bool waitShown = false;
  bool mainHeld = false;

 private:
  const wxWindow* m_main;
};

// When the service's CAs cannot be learned (its records refused, dropped, or listing no certificate of
// the token), a revocation by serial takes nothing, even the one certificate of the service's CA that
// has it: it is left for a later synchronisation, nothing reset or reported, whatever the main window
// keeps of a profiles answer (here one without a caName). The records are asked for silently, as the
// holder did not ask: from that call to the run's end no wait window shows and the main window never
// stops taking input, and no refusal box opens (any modal window fails the test). The next
// synchronisation asks again, and once the records list the certificate the revocation goes ahead.
TEST_F(TokenSyncWiringTest, WhenTheServicesCasCannotBeLearnedARevocationBySerialWaitsForTheNextSynchronisation) {
  const auto holders = world.bed.AddKeyPair(token, {.subject = {{"CN", "holders"}}, .certificateSerialHex = "0B0C",
                                                    .containerName = "holders", .keyBits = 1024,
                                                    .issuer = &world.service.ca()});
  const ws::TokenWsResponse answer = RevocationBySerial(L"0b0c");
  ws::TokenWsResponse withoutCaName = ProfilesNaming(L"  ");
  withoutCaName.certificationProfilesAndCAs->certificationProfiles.front().caName.reset();
  world.service.SetDefault(ws::Operation::GetCertificationProfilesAndCAs, testsvc::Answer::Accepted(withoutCaName));
  const struct {
    const char* name;
    testsvc::Answer records;
    bool revoked;
  } cases[] = {
      {"refused", testsvc::Answer::Refused(5, L"Not for this token"), false},
      {"dropped", testsvc::Answer::Drop(), false},
      {"listing no certificate of the token", testsvc::Answer::Accepted(), false},
      {"listing the certificate", testsvc::Answer::Accepted(testsvc::CertificateRecords({holders.certificate.get()})),
       true},
  };
  const auto CertificateCount = [this] {
    const std::vector<tokenbed::ObjectView> objects = world.bed.Objects(token);
    return std::count_if(objects.begin(), objects.end(),
                         [](const tokenbed::ObjectView& object) { return object.objectClass == CKO_CERTIFICATE; });
  };
  const auto certificates = CertificateCount();
  Open();
  ModalAnswerer answerer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(answer));
    world.service.Enqueue(ws::Operation::GetCertificateTypes, c.records);
    world.service.Hold(ws::Operation::GetCertificateTypes);
    const std::size_t asked = world.service.requests(ws::Operation::GetCertificateTypes).size();
    world.bed.Insert(token.serial);
    ASSERT_TRUE(PumpUntil([&] { return world.service.requests(ws::Operation::GetCertificateTypes).size() > asked; }));
    {
      // Watched from the records call on to the run's end (the token's reading before it has waits of its
      // own). A wait the call began under was handed to the UI thread before the call reached the service:
      // it has been handled once something handed over after it has, and the call is answered only then.
      const WaitWatch watch(dlg->GetWindow());
      const auto caughtUp = std::make_shared<bool>(false);
      ui::RunOnUi([caughtUp] { *caughtUp = true; });
      ASSERT_TRUE(PumpUntil([caughtUp] { return *caughtUp; }));
      world.service.Release(ws::Operation::GetCertificateTypes);
      ASSERT_TRUE(WaitForToken());
      // A revocation that goes ahead rebuilds the tree, as its own step: only a run left for later is
      // watched to its end.
      if (!c.revoked) {
        EXPECT_FALSE(watch.waitShown) << "a wait window showed";
        EXPECT_FALSE(watch.mainHeld) << "the main window's input was held back, as under a wait window";
      }
    }
    EXPECT_EQ(world.service.requests(ws::Operation::GetCertificateTypes).size(), asked + 1);

    if (c.revoked) token.userPin = "97531975";
    EXPECT_EQ(world.bed.KeyObjectsOf(token, holders), c.revoked ? 0 : 2);
    EXPECT_EQ(CertificateCount(), c.revoked ? certificates - 1 : certificates);
    EXPECT_EQ(world.service.requests(ws::Operation::SetStatusInfo).size(), c.revoked ? 1u : 0u);
    world.bed.Remove(token.serial);
    ASSERT_TRUE(WaitForNoToken());
  }
  EXPECT_EQ(world.LogCount("The revocation is left for a later synchronisation: it names no certificate to take"), 3);
  EXPECT_EQ(world.LogCount("Serial number 0b0c names no certificate: the service's CAs are not known"), 3);
  EXPECT_EQ(world.LogCount("getCertificateTypes refused: Not for this token"), 1);
  EXPECT_TRUE(world.service.requests(ws::Operation::GetCertificationProfilesAndCAs).empty());
  EXPECT_TRUE(answerer.Seen().empty());
}

// A prepared registration asks for the provinces and profiles the window does not hold yet, and the holder
// waits for them. The main window runs modally, as the program runs it: the wait window shows above it
// while the service is slow to answer (it holds its answer until the window has shown), and the
// failure's box ("305=") follows once it has answered with a fault.
TEST_F(TokenSyncWiringTest, APreparedRegistrationWaitsForTheProfilesUnderTheWaitWindow) {
  ws::CertificateRequest issue;
  issue.type = L"ISSUE";
  issue.sessionId = L"S-7";
  issue.subjectDn = L"CN=Holder";
  issue.phoneContract = L"0901";
  issue.emailContract = L"h@example.vn";
  issue.certificationProfileId = 4;
  issue.keysize = 2048;
  ws::TokenWsResponse prepared;
  prepared.certificateRequests = {issue};
  world.service.Enqueue(ws::Operation::GetRequest, testsvc::Answer::Accepted(prepared));
  world.service.Enqueue(ws::Operation::GetCertificationProfilesAndCAs,
                        testsvc::Answer::Fault(testsvc::SoapVersion::Soap11, "SOAP-ENV:Server", "busy"));
  world.service.Hold(ws::Operation::GetCertificationProfilesAndCAs);
  bool waitShown = false;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    world.bed.Insert(token.serial);
    EXPECT_TRUE(WaitForToken());
    EXPECT_EQ(dlg->m_pProfilesAndCAs, nullptr);
    dlg->m_bLoggedIn = 1;
    dlg->m_bAllowMultipleCerts = 1;
    dlg->RebuildTree();
    Select(L"239=");
    EXPECT_TRUE(PumpUntil([&] { return !world.service.requests(ws::Operation::GetCertificationProfilesAndCAs).empty(); }));
    // Watched from the profiles call on: what the prepared request's fetch before it handed to the UI
    // thread (its own wait) has been handled once something handed over after the call began has.
    const auto caughtUp = std::make_shared<bool>(false);
    ui::RunOnUi([caughtUp] { *caughtUp = true; });
    EXPECT_TRUE(PumpUntil([caughtUp] { return *caughtUp; }));
    {
      // The wait window may have come while the UI thread caught up: the fetch's own wait is over by then,
      // so a wait window standing now is the profiles call's.
      const WaitWatch watch(dlg->GetWindow());
      waitShown = PumpUntil([&] { return watch.waitShown || gui_test::ShownWaitWindow() != nullptr; });
    }
    world.service.Release(ws::Operation::GetCertificationProfilesAndCAs);
    EXPECT_TRUE(PumpUntil([&] { return answerer.Pending() == 0 && ui::RunningWorkerCount() == 1; }));
    return IDCANCEL;
  });
  answerer.Then([&](wxDialog&) {
    dlg->m_authInfo.m_strAuthCode = L"123456";
    dlg->m_authInfo.EndDialog(IDOK);
    return gui_test::kLeaveAsEnded;
  });
  answerer.Answer(IDOK);
  ASSERT_EQ(P11LoadModule(), 1);
  dlg = std::make_unique<CKeywardDlg>();
  dlg->DoModal();
  EXPECT_TRUE(waitShown) << "no wait window while the service was slow";
  ASSERT_EQ(answerer.Seen().size(), 3u);
  EXPECT_EQ(answerer.Seen()[2].text, Text(L"305="));
  EXPECT_EQ(world.service.requests(ws::Operation::GetCertificationProfilesAndCAs).size(), 1u);
}

// With the demo's answers: the request-method page's second entry leads to the registration form in its
// free mode, and the service is not asked for a prepared request.
TEST_F(TokenSyncWiringTest, ANewRegistrationWithoutACodeOpensTheFreeRegistrationForm) {
  world.service.LoadFile(std::filesystem::path(KW_SOURCE_DIR) / "testbed/demo/demo_scenario.json");
  Open();
  world.bed.Insert(token.serial);
  ASSERT_TRUE(WaitForToken());
  dlg->m_bLoggedIn = 1;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetName(), "dialog147");
    auto* methods = dlg->m_authInfo.GetItem<CComboBox>(1090);
    methods->SetSelection(1);
    wxCommandEvent event(wxEVT_COMBOBOX, 1090);
    event.SetEventObject(methods);
    event.SetInt(1);
    methods->GetEventHandler()->ProcessEvent(event);
    dlg->m_authInfo.SendCommand(IDOK);
    return gui_test::kLeaveAsEnded;
  });
  answerer.Then([&](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetName(), "dialog1230");
    EXPECT_FALSE(dlg->m_regCert.m_bPreparedRequest);
    return IDCANCEL;
  });
  ASSERT_TRUE(PumpUntil([this] { return FindItem(Text(L"239=")).IsOk(); }));
  Select(L"239=");
  ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 0; }));
  EXPECT_EQ(answerer.Seen().size(), 2u);
  EXPECT_EQ(dlg->m_strAuthCode, L"");
  EXPECT_TRUE(world.service.requests(ws::Operation::GetRequest).empty());
}

}  // namespace
