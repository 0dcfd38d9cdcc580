// The registration form's GenCSR under Xvfb against the test-bed token and the loopback service: a
// prepared ISSUE request sent and its certificate installed, and the free form's request created at the
// service.
#include <gtest/gtest.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

#include "core/lang_text.h"
#include "core/base64.h"
#include "core/key_backup.h"
#include "pages/enrol/re_issue_cert.h"
#include "pages/enrol/reg_cert.h"
#include "platform/text_convert.h"
#include "testbed/service/loopback_service.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/support/service_keys.h"
#include "tests/token/token_layer_test.h"
#include "token/user_pin_prompt.h"
#include "ui/color_edit.h"
#include "ui/combo_box.h"

using gui_test::ModalAnswerer;

namespace {

// The loopback service is built with this namespace and the page is given the same one through
// "ServiceNamespace", so the two must match.
constexpr char kServiceNamespace[] = "http://tokenws.registration.test/";
// The GenCSR button's id, used both to check whether it is enabled and to send it as a command.
constexpr int kGenCsr = 1237;

// Fields in order: profile id, name, and whether it serves an issue.
ws::CertificationProfileDetail Profile(int id, const std::wstring& name, bool forIssue) { return {id, name, forIssue}; }

// Profiles A (not for issue), B and C for persons.
std::shared_ptr<ws::CertificationProfilesAndCAs> PersonalProfiles() {
  auto cas = std::make_shared<ws::CertificationProfilesAndCAs>();
  ws::CertificationProfiles ca;
  ca.caName = L"CA";
  // The tests rely on profile entry 1 giving id 32 (B) and entry 2 giving id 33 (C).
  ca.personalProfile = ws::ProfileGroup{{Profile(31, L"A", false), Profile(32, L"B", true), Profile(33, L"C", true)}};
  cas->certificationProfiles = {ca};
  return cas;
}

class RegistrationPageTest : public LoggedInTokenTest {
 protected:
  RegistrationPageTest() {
    // One service serves every test, so it is reset before each one.
    service.Reset();
    environment.Set("ServiceNamespace", kServiceNamespace);
    const auto caBundle = environment.dir() / "service-ca.pem";
    // Writes the service's CA certificate into the environment's directory and points
    // "CaBundlePath" at it, so the page can check the loopback endpoint's certificate.
    testing_support::WriteFile(caBundle, service.caCertificatePem());
    environment.Set("CaBundlePath", caBundle.string());
    const auto cas = PersonalProfiles();
    page.m_pProfilesAndCAs = cas;
    // Aliasing constructor: the pointer points at the first CA but shares ownership of the whole
    // object, so that object lives as long as either pointer.
    page.m_pCaProfiles = std::shared_ptr<const ws::CertificationProfiles>(cas, &cas->certificationProfiles[0]);
    page.m_provinces = {L"Hà Nội", L"Huế"};
    page.m_strWsUrl = service.endpoint();
  }

  void SetUp() override {
    LoggedInTokenTest::SetUp();
    // Answers each user PIN prompt with the token's PIN converted from UTF-8, so no dialog opens
    // for it. The lambda holds its own copy of the PIN.
    SetUserPinPrompt([pin = token.userPin] { return std::optional<std::wstring>(Utf8ToWide(pin)); });
  }

  // A function-local static: it is built once on first use and shared by every test in the
  // process.
  static testsvc::LoopbackService& Shared() {
    static testsvc::LoopbackService shared(testsvc::LoopbackService::Options{kServiceNamespace});
    return shared;
  }

  // Collects the first certificate request of each recorded call to the operation. A call without
  // fields, or with an empty list, adds nothing.
  std::vector<ws::CertificateRequest> Sent(ws::Operation operation) const {
    std::vector<ws::CertificateRequest> records;
    for (const auto& request : service.requests(operation)) {
      if (request.fields && !request.fields->certificateRequests.empty()) {
        records.push_back(request.fields->certificateRequests.front());
      }
    }
    return records;
  }

  // The free form filled in for a person, with the profile entry chosen.
  void FillPersonalForm(int profileEntry) {
    // Runs the customer-type change handler directly after the selection, so the person's fields
    // are set up before the rest is filled in.
    page.GetItem<CComboBox>(1235)->SetCurSel(PERSONAL);
    page.OnCbnSelchangeCustomerType();
    page.SetDlgItemText(1062, L"Nguyễn Văn A");
    page.GetItem<CComboBox>(1229)->SetCurSel(PERSON_ID_CCCD);
    page.SetDlgItemText(1063, L"0123 456");
    page.GetItem<CComboBox>(1088)->SetCurSel(1);
    page.GetItem<CComboBox>(1097)->SetCurSel(profileEntry);
    // Entered with spaces. The tests expect "0903123456" both in what is sent and in
    // m_strPhoneContract.
    page.SetDlgItemText(1101, L"0903 123 456");
    page.SetDlgItemText(1216, L"a@example.vn");
  }

  // A prepared ISSUE for a person, its profile named.
  void PrepareIssue(const std::wstring& sessionId) {
    // With this flag set, GenCSR sends these values through SendCsr, while the free form goes
    // through RequestCertificate.
    page.m_bPreparedRequest = true;
    page.m_strCertType = L"PERSONAL";
    page.m_strSubjectDn = L"CN=Nguyễn Văn A, 0.9.2342.19200300.100.1.1=CCCD:0123456, ST=Hà Nội, C=VN";
    page.m_strProfileName = L"B";
    page.m_nProfileId = 32;
    page.m_strSessionId = sessionId;
    page.m_nKeySize = 1024;
    page.m_strPhoneContract = L"0903 123 456";
    page.m_strEmailContract = L"a@example.vn";
  }

  testsvc::LoopbackService& service = Shared();
  CRegCert page;
};

TEST_F(RegistrationPageTest, APreparedIssueIsSentConfirmedInstalledAndEndsTheFormWithOk) {
  // The modal runs in order: the form, then the confirmation (dialog2140) answered with IDOK, then
  // the "58=" message, which makes the three entries checked in Seen.
  PrepareIssue(L"S-77");
  page.m_nRequestId = 77;
  testsvc::Answer issuing = testsvc::Answer::Accepted();
  issuing.issueCertificates = true;
  service.Enqueue(ws::Operation::SendCsr, issuing);

  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    // The locked rows keep their grey when they gain and lose the focus. (The events are sent
    // directly: other tests' windows may hold the display's focus.)
    auto* row = page.GetItem<CColorEdit>(1062);
    // Both focus events go to the locked row, and its background must still be 0xC8C8C8 after each
    // one.
    for (const wxEventType type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS}) {
      wxFocusEvent event(type, row->GetId());
      event.SetEventObject(row);
      row->GetEventHandler()->ProcessEvent(event);
      EXPECT_EQ(row->GetBkColor(), 0xC8C8C8u);
    }
    page.OnOK();  // Enter
    return gui_test::kLeaveAsEnded;
  });
  answerer.Then([&](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetName(), "dialog2140");
    EXPECT_EQ(page.m_confirmCertInfo.m_nRequestType, ISSUE);
    return IDOK;
  });
  answerer.Answer(IDOK);  // "58="
  EXPECT_EQ(page.DoModal(), IDOK);
  // A successful run leaves response code 0.
  EXPECT_EQ(page.m_nLastResponseCode, 0);
  ASSERT_EQ(answerer.Seen().size(), 3u);
  EXPECT_EQ(answerer.Seen()[2].text, LangText(L"58="));

  const auto sent = Sent(ws::Operation::SendCsr);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].subjectDn, L"CN=Nguyễn Văn A, 0.9.2342.19200300.100.1.1=CCCD:0123456, ST=Hà Nội, C=VN");
  EXPECT_EQ(sent[0].phoneContract, L"0903123456");
  EXPECT_EQ(page.m_strPhoneContract, L"0903123456");
  EXPECT_EQ(sent[0].certificationProfileId, 32);
  // Exactly one status report is sent, and it carries the request id set above.
  const auto reports = Sent(ws::Operation::SetStatusInfo);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].requestId, 77);
  ASSERT_EQ(service.certificates().issued().size(), 1u);
  bool installed = false;
  // Looks among the token's objects for a certificate whose value equals the DER that the service
  // issued.
  for (const auto& object : bed.Objects(token)) {
    installed = installed || (object.objectClass == CKO_CERTIFICATE && object.value == service.certificates().issued()[0].der);
  }
  EXPECT_TRUE(installed);
}

// While GenCSR's run goes on, the form starts no second one however it is asked (Enter typed, Enter as
// the dialog's command, GenCSR), and the holder's keys (Escape, which would end the form) are held back;
// once the run has ended, the form takes them again.
TEST_F(RegistrationPageTest, EnterWhileGenCsrRunsSendsNothingMoreAndTheFormTakesNoInput) {
  PrepareIssue(L"S-78");
  // The call runs until the test has tried everything, then its connection drops.
  service.Enqueue(ws::Operation::SendCsr, testsvc::Answer::Drop());
  service.Hold(ws::Operation::SendCsr);
  // The program's main window, which the wait window disables, with the form above it.
  const gui_test::ScratchWindow mainWindow(gui_test::ScratchWindow::Role::MainWindow);

  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    page.OnOK();
    // PumpUntil processes events until the condition holds. Here it waits for the first SendCsr to
    // reach the service.
    EXPECT_TRUE(gui_test::PumpUntil([&] { return !service.requests(ws::Operation::SendCsr).empty(); }))
        << "the first sendCsr did not come";
    EXPECT_TRUE(page.IsRunGoingOn());
    // Enter, Escape, OnOK and the GenCSR command are all tried while the run goes on, and none may
    // start a second call or end the form.
    gui_test::PressKey(page.GetDlgItem(1062), WXK_RETURN);
    gui_test::PressKey(page.GetDlgItem(1062), WXK_ESCAPE);
    page.OnOK();
    page.SendCommand(kGenCsr);
    EXPECT_TRUE(dialog.IsModal()) << "Escape ended the form while its run went on";
    service.Release(ws::Operation::SendCsr);
    EXPECT_TRUE(gui_test::PumpUntil([&] { return !page.IsRunGoingOn(); }))
        << "the run did not end";
    gui_test::PressKey(page.GetDlgItem(1062), WXK_ESCAPE);
    EXPECT_TRUE(gui_test::PumpUntil([&] { return !dialog.IsModal(); })) << "Escape did not end the form after the run";
    // Ends the form with IDCANCEL if Escape left it modal.
    return dialog.IsModal() ? IDCANCEL : gui_test::kLeaveAsEnded;
  });
  // The dropped call shows "277=", which is answered with IDOK.
  answerer.Answer(IDOK);  // "277=": the call did not deliver
  EXPECT_EQ(page.DoModal(), IDCANCEL);
  ASSERT_EQ(answerer.Seen().size(), 2u);
  EXPECT_EQ(answerer.Seen()[1].text, LangText(L"277="));
  // Exactly one SendCsr reached the service.
  EXPECT_EQ(service.requests(ws::Operation::SendCsr).size(), 1u);
}

TEST_F(RegistrationPageTest, ARefusedRequestKeepsItsCodeAndClosesTheFormThenAskedAgainSays271) {
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    // A nonzero last response code makes GenCSR show "271=" and send nothing, while the form stays
    // open.
    page.m_nLastResponseCode = 1;  // a refusal's code, the form not yet closed
    page.OnBnClickedGenCsr();
    EXPECT_TRUE(dialog.IsModal());
    return IDCANCEL;
  });
  // Answers the "271=" message that opens inside the callback's GenCSR call.
  answerer.Answer(IDOK);
  EXPECT_EQ(page.DoModal(), IDCANCEL);
  ASSERT_EQ(answerer.Seen().size(), 2u);
  EXPECT_EQ(answerer.Seen()[1].text, LangText(L"271="));
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(RegistrationPageTest, TheFreeFormAsksTheServiceForTheChosenProfileAndARefusalKeepsItOpen) {
  // The first request is refused with code 5 and the service's own text, and the second is
  // accepted.
  service.Enqueue(ws::Operation::RequestCertificate, testsvc::Answer::Refused(5, L"Not now"));
  service.Enqueue(ws::Operation::RequestCertificate, testsvc::Answer::Accepted());
  wxTimer timer;
  int rounds = 0;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    FillPersonalForm(1);  // B
    // Checking 1185 is what makes every record below carry backupKeyEnabled.
    page.CheckDlgButton(1185, BST_CHECKED);
    page.OnBnClickedGenCsr();
    return gui_test::kLeaveAsEnded;
  });
  answerer.Then([&](wxDialog&) {  // the refusal's message; then the form, still open, asks for C
    // Waits without blocking, so that the worker finishes its run.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      if (!page.IsItemEnabled(kGenCsr) || ++rounds < 3) return;
      timer.Stop();
      EXPECT_TRUE(page.GetWindow()->IsShown());
      page.GetItem<CComboBox>(1097)->SetCurSel(2);
      page.OnBnClickedGenCsr();
    });
    timer.Start(100);
    return IDOK;
  });
  // The accepted second request shows "272=", and the form then ends with IDOK.
  answerer.Answer(IDOK);  // "272="
  EXPECT_EQ(page.DoModal(), IDOK);
  ASSERT_EQ(answerer.Seen().size(), 3u);
  EXPECT_EQ(answerer.Seen()[1].text, L"Not now");
  EXPECT_EQ(answerer.Seen()[2].text, LangText(L"272="));

  const auto sent = Sent(ws::Operation::RequestCertificate);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].certificationProfileId, 32);
  EXPECT_EQ(sent[1].certificationProfileId, 33);
  for (const auto& record : sent) {
    EXPECT_EQ(record.type, L"ISSUE");
    EXPECT_EQ(record.certType, L"PERSONAL");
    EXPECT_EQ(record.phoneContract, L"0903123456");
    EXPECT_EQ(record.emailContract, L"a@example.vn");
    EXPECT_TRUE(record.backupKeyEnabled);
    EXPECT_EQ(record.subjectDn, L"CN=Nguyễn Văn A, 0.9.2342.19200300.100.1.1=CCCD:0123456, ST=Hà Nội, C=VN");
    // The free form creates the request at the service only: no CSR and no private key are sent.
    EXPECT_FALSE(record.csr);
    EXPECT_FALSE(record.pkcs8PrivateKey);
  }
  EXPECT_EQ(page.m_strPhoneContract, L"0903123456");
  EXPECT_TRUE(service.requests(ws::Operation::SendCsr).empty());
}

// The free form refuses what its request could not carry before anything is sent: a missing required
// field with "241=", an e-mail beyond ASCII (the request's IA5String) with the form's e-mail message.
TEST_F(RegistrationPageTest, TheFreeFormRefusesWhatTheRequestCannotCarry) {
  const struct {
    const char* name;
    int edit;
    const wchar_t* text;
    const wchar_t* messageKey;
  } cases[] = {
      {"no identity number", 1063, L"", L"241="},
      {"an e-mail with a Vietnamese domain", 1065, L"an@ví-dụ.vn", L"185="},
  };
  // Each case starts a new modal run of the same page. FillPersonalForm sets its fields again, and
  // the case's own edit then overrides one of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& dialog) {
      FillPersonalForm(1);
      page.SetDlgItemText(c.edit, c.text);
      page.OnBnClickedGenCsr();
      EXPECT_TRUE(dialog.IsModal());
      // After a refusal the form stays open and GenCSR stays enabled.
      EXPECT_TRUE(page.IsItemEnabled(kGenCsr));
      return IDCANCEL;
    });
    answerer.Answer(IDOK);
    EXPECT_EQ(page.DoModal(), IDCANCEL);
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[1].text, LangText(c.messageKey));
  }
  // Neither case sent anything to the service.
  EXPECT_TRUE(service.requests().empty());
}

// A re-issue that keeps its key: the service's backup restored onto the token, or refused before
// anything changes on it.
TEST_F(RegistrationPageTest, AReissueRestoresTheServicesKeyBackupOrRefusesAnUnknownCipher) {
  constexpr char kPassword[] = "client-password";
  const ossl::PKey clientKey = testpki::MakeRsaKey(2048);
  const auto certificate = bed.ca().Issue(clientKey.get(), {{"CN", "service"}});
  // A client key and a certificate issued by the test-bed CA serve as the service keys, through
  // the environment.
  testing_support::UseServiceKeys(environment, clientKey.get(), certificate.get(), kPassword);
  const ossl::PKey restored = testpki::MakeRsaKey(1024);
  // The key backup, as the service would hold it: a fresh 1024-bit key's PKCS#8 DER in base64,
  // encrypted with RsaEncryptWithServerCert.
  const std::wstring backup =
      RsaEncryptWithServerCert(Utf8ToWide(Base64EncodeStd(testpki::PrivateKeyToPkcs8Der(restored.get()))));
  const auto privateKeys = [&] {
    std::size_t count = 0;
    for (const auto& object : bed.Objects(token)) count += object.objectClass == CKO_PRIVATE_KEY ? 1 : 0;
    return count;
  };
  testsvc::Answer issuing = testsvc::Answer::Accepted();
  issuing.issueCertificates = true;
  // Only one issuing answer is queued, and the id 3 run uses it. The id 2 run sends nothing.
  service.Enqueue(ws::Operation::SendCsr, issuing);

  for (const int encryptionId : {2, 3}) {
    SCOPED_TRACE(encryptionId);
    CReIssueCert reissue;
    reissue.m_strWsUrl = service.endpoint();
    reissue.m_bPreparedRequest = true;
    reissue.m_strCertType = L"PERSONAL";
    reissue.m_strSubjectDn = L"CN=Nguyễn Văn A, 0.9.2342.19200300.100.1.1=CCCD:0123456, ST=Hà Nội, C=VN";
    reissue.m_nRequestId = 78;
    reissue.m_nKeySize = 1024;
    // With no new key pair, the key comes from m_strKeyBackup under m_nEncryptionId.
    reissue.m_bGenerateNewKeyPair = false;
    reissue.m_bBackupKeyEnabled = true;
    reissue.m_strKeyBackup = backup;
    reissue.m_nEncryptionId = encryptionId;
    const std::size_t keysBefore = privateKeys();
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog&) {
      reissue.OnBnClickedGenCsr();
      return gui_test::kLeaveAsEnded;
    });
    // With id 3, the confirmation and "58=" are each answered with IDOK, and the token gains
    // exactly one private key.
    if (encryptionId == 3) {
      answerer.Answer(IDOK);  // the confirmation
      answerer.Answer(IDOK);  // "58="
      EXPECT_EQ(reissue.DoModal(), IDOK);
      EXPECT_EQ(privateKeys(), keysBefore + 1);
    } else {
      answerer.Then([&](wxDialog&) {  // "184="
        // CallAfter queues EndDialog on the re-issue window, so it runs after the message has
        // returned, inside the form's run.
        reissue.GetWindow()->CallAfter([&] { reissue.EndDialog(IDCANCEL); });
        return IDOK;
      });
      EXPECT_EQ(reissue.DoModal(), IDCANCEL);
      ASSERT_EQ(answerer.Seen().size(), 2u);
      EXPECT_EQ(answerer.Seen()[1].text, LangText(L"184="));
      EXPECT_EQ(privateKeys(), keysBefore) << "nothing changed on the token";
      // Checked before the id 3 run, so no SendCsr has been made yet.
      EXPECT_TRUE(service.requests(ws::Operation::SendCsr).empty());
    }
  }
  const auto sent = Sent(ws::Operation::SendCsr);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type, L"REISSUE");
  // The CSR's public key must equal the restored key. EVP_PKEY_eq returns 1 when the keys match.
  const ossl::X509ReqPtr request = testpki::RequestFromDer(Base64DecodeAny(sent[0].csr.value_or(L"")));
  ASSERT_TRUE(request);
  EXPECT_EQ(EVP_PKEY_eq(X509_REQ_get0_pubkey(request.get()), restored.get()), 1);
  ASSERT_TRUE(sent[0].pkcs8PrivateKey);
  // The private key sent back is decrypted with the embedded key, decoded from base64, and parsed
  // as DER. d2i_AutoPrivateKey moves p forward as it reads.
  const std::string der = Base64DecodeAny(RsaDecryptWithEmbeddedKey(*sent[0].pkcs8PrivateKey));
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  const ossl::PKey backedUp(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())));
  ASSERT_TRUE(backedUp);
  EXPECT_EQ(EVP_PKEY_eq(backedUp.get(), restored.get()), 1);
  // The request sent reports encryption id 3.
  EXPECT_EQ(sent[0].encryptionId, 3);
}

}  // namespace
