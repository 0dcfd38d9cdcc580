// The main window's pages as the synchronisation runs them from its worker: the request's values land
// in the page's members before the modal run, and the run's result comes back to the worker.
#include <atomic>
#include <optional>
#include <thread>

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include "app/sync/sync_page_runner.h"
#include "app/sync/ui_sync_host.h"
#include "core/lang_text.h"
#include "pages/certs/confirm_cert_info.h"
#include "pages/enrol/re_issue_cert.h"
#include "pages/enrol/reg_cert.h"
#include "pages/renewal/auto_renew.h"
#include "pages/renewal/confirm_req.h"
#include "pages/subscriber/cus_info.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"

namespace {

using gui_test::ModalAnswerer;

// These are the shared values of a prepared enrolment, and only the request type varies. The issue
// test passes 8 and expects it in m_nRequestType, and the subject "CN=Holder, C=VN" is where the
// form's first field gets "Holder".
PreparedEnrolment Enrolment(int requestType) {
  PreparedEnrolment values;
  values.requestType = requestType;
  values.endpoint = "https://ws.example/TokenService/TokenWS";
  values.sessionId = L"S-1";
  values.subjectDn = L"CN=Holder, C=VN";
  values.phone = L"0901";
  values.email = L"h@example.vn";
  values.customerType = L"STAFF";
  values.requestId = 501;
  values.profileId = 12;
  values.keySize = 2048;
  values.backupKey = true;
  return values;
}

// The runner is declared after the pages and profiles it refers to, so members built in
// declaration order are ready before it takes its references.
class SyncPageRunnerTest : public ::testing::Test {
 protected:
  // Two provinces and freshly made shared pointers give the pages' checks values that differ from
  // their defaults. The issue test compares the pointers themselves, so the runner hands the pages
  // these same objects.
  SyncPageRunnerTest() {
    profiles.provinces = {L"Hà Nội", L"Huế"};
    profiles.profilesAndCAs = std::make_shared<ws::CertificationProfilesAndCAs>();
    profiles.defaultProfiles = std::make_shared<ws::CertificationProfiles>();
  }

  // Runs the call on a worker thread, as the synchronisation does, while this (UI) thread serves it.
  template <class Run>
  auto FromWorker(Run run) {
    // The result sits in an optional because the call's type may have no default. The atomic flag
    // is all the UI thread reads while it pumps, and the worker's modal runs need that pumping to
    // finish. A join without pumping would block this thread while the worker waits on it.
    std::optional<decltype(run())> result;
    std::atomic<bool> done{false};
    std::thread worker([&] {
      result.emplace(run());
      done = true;
    });
    EXPECT_TRUE(gui_test::PumpUntil([&] { return done.load(); }));
    worker.join();
    return *result;
  }

  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow};
  CConfirmCertInfo confirmCertInfo;
  CCusInfo cusInfo;
  CRegCert regCert;
  CReIssueCert reIssueCert;
  CConfirmReq confirmReq;
  CAutoRenew autoRenew;
  EnrolmentProfiles profiles;
  // The lambda returns profiles by value each time the runner asks, so changes made to profiles
  // before a run are what that run sees.
  SyncPageRunner runner{{confirmCertInfo, cusInfo, regCert, reIssueCert, confirmReq, autoRenew},
                        [this] { return profiles; }};
};

// The earlier run's values are seeded so that the test can show the prepared issue clears or
// replaces them, and that the response code is reset to 0 before the modal run.
TEST_F(SyncPageRunnerTest, APreparedIssueFillsTheRegistrationFormAndClearsItsPreparedModeAfterwards) {
  regCert.m_strProfileName = L"kept";
  regCert.m_strField4 = L"an earlier run's";
  regCert.m_strProvince = L"an earlier province";
  regCert.m_nLastResponseCode = 9;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    EXPECT_TRUE(regCert.m_bPreparedRequest);
    EXPECT_EQ(regCert.m_nLastResponseCode, 0);
    // The form reads the request's subject; nothing of the earlier run stays.
    EXPECT_EQ(regCert.m_strField1, L"Holder");
    for (const std::wstring* field : {&regCert.m_strField2, &regCert.m_strField3, &regCert.m_strField4,
                                      &regCert.m_strField5, &regCert.m_strField6, &regCert.m_strField7,
                                      &regCert.m_strField8, &regCert.m_strField9, &regCert.m_strProvince}) {
      EXPECT_EQ(*field, L"");
    }
    EXPECT_EQ(regCert.m_strWsUrl, "https://ws.example/TokenService/TokenWS");
    EXPECT_EQ(regCert.m_strSessionId, L"S-1");
    EXPECT_EQ(regCert.m_strSubjectDn, L"CN=Holder, C=VN");
    EXPECT_EQ(regCert.m_strPhoneContract, L"0901");
    EXPECT_EQ(regCert.m_strEmailContract, L"h@example.vn");
    EXPECT_EQ(regCert.m_strCertType, L"STAFF");
    EXPECT_EQ(regCert.m_strProfileName, L"");  // no certificationProfileName: found by its id
    EXPECT_EQ(regCert.m_nRequestId, 501);
    EXPECT_EQ(regCert.m_nProfileId, 12);
    EXPECT_EQ(regCert.m_nRequestType, 8);
    EXPECT_EQ(regCert.m_nKeySize, 2048);
    EXPECT_TRUE(regCert.m_bBackupKeyEnabled);
    EXPECT_EQ(regCert.m_provinces, profiles.provinces);
    EXPECT_EQ(regCert.m_pProfilesAndCAs, profiles.profilesAndCAs);
    EXPECT_EQ(regCert.m_pCaProfiles, profiles.defaultProfiles);
    // The code set here inside the modal run comes back as outcome.sendResult, so the runner reads
    // it from the page after the dialog ends.
    regCert.m_nLastResponseCode = 4;  // the page's request was refused
    return IDOK;
  });

  const EnrolmentOutcome outcome = FromWorker([&] { return runner.RunPreparedIssue(Enrolment(8)); });

  EXPECT_EQ(outcome.endCode, IDOK);
  EXPECT_EQ(outcome.sendResult, 4);
  // The prepared mode is on only during the run. Unlike the reissue below, the issue page leaves
  // it afterwards.
  EXPECT_FALSE(regCert.m_bPreparedRequest);
  EXPECT_EQ(answerer.Pending(), 0u);
}

TEST_F(SyncPageRunnerTest, APreparedReissueCarriesTheKeyBackupAndStaysPrepared) {
  PreparedEnrolment values = Enrolment(11);
  // With the request id reset, the page's earlier id of 77 must not survive: an absent id stays
  // absent.
  values.requestId.reset();
  values.profileName = L"Staff 2y";
  values.generateNewKeyPair = false;
  values.keyBackup = KeyBackup{L"UEtDUzg=", 1, std::wstring(L"wrapped")};
  reIssueCert.m_nRequestId = 77;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    EXPECT_TRUE(reIssueCert.m_bPreparedRequest);
    EXPECT_EQ(reIssueCert.m_nRequestType, 11);
    EXPECT_FALSE(reIssueCert.m_nRequestId);  // absent stays absent
    EXPECT_EQ(reIssueCert.m_strProfileName, L"Staff 2y");
    EXPECT_FALSE(reIssueCert.m_bGenerateNewKeyPair);
    EXPECT_EQ(reIssueCert.m_strKeyBackup, L"UEtDUzg=");
    EXPECT_EQ(reIssueCert.m_nEncryptionId, 1);
    EXPECT_EQ(reIssueCert.m_strEncryptionKey, L"wrapped");
    return IDCANCEL;
  });

  const EnrolmentOutcome outcome = FromWorker([&] { return runner.RunPreparedReissue(values); });

  EXPECT_EQ(outcome.endCode, IDCANCEL);
  EXPECT_TRUE(reIssueCert.m_bPreparedRequest);
}

// The page's earlier phone, profile name and old thumbprint are seeded and must come back empty,
// as the renewal's values carry none of them.
TEST_F(SyncPageRunnerTest, APreparedRenewalTakesEveryValueFromItsRequestAloneWhatItLacksIsEmpty) {
  PreparedRenewal values;
  values.requestType = 10;
  values.endpoint = "https://ws.example/TokenService/TokenWS";
  values.sessionId = L"S-2";
  values.requestId = 601;
  values.profileId = 5;
  values.customerType = L"ENTERPRISE";
  values.subjectDn = L"CN=Cty A, O=Cty A";
  values.oldSerialNumber = L"0a0b";
  values.generateNewKeyPair = true;
  values.deleteOldCert = true;
  values.keySize = 2048;
  values.backupKey = true;
  values.hashList = L"";
  values.email = L"new@example.vn";
  confirmReq.m_strPhone = L"an earlier phone";
  confirmReq.m_strProfileName = L"an earlier profile";
  confirmReq.m_strOldThumbprint = L"AA11";
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    EXPECT_EQ(confirmReq.m_strSessionId, L"S-2");
    EXPECT_EQ(confirmReq.m_nRequestType, 10);
    EXPECT_EQ(confirmReq.m_requestId, 601);
    EXPECT_EQ(confirmReq.m_profileId, 5);
    EXPECT_EQ(confirmReq.m_strCertType, L"ENTERPRISE");
    EXPECT_EQ(confirmReq.m_strProfileName, L"");
    EXPECT_EQ(confirmReq.m_strOldThumbprint, L"");
    EXPECT_EQ(confirmReq.m_strSubjectDn, L"CN=Cty A, O=Cty A");
    EXPECT_EQ(confirmReq.m_strOldSerial, L"0a0b");
    EXPECT_TRUE(confirmReq.m_bNewKeyPair);
    EXPECT_TRUE(confirmReq.m_bDeleteOldCert);
    EXPECT_EQ(confirmReq.m_nKeySize, 2048);
    EXPECT_TRUE(confirmReq.m_bBackupKey);
    EXPECT_EQ(confirmReq.m_strHashList, L"");
    EXPECT_EQ(confirmReq.m_strWsUrl, "https://ws.example/TokenService/TokenWS");
    EXPECT_EQ(confirmReq.m_strEmail, L"new@example.vn");
    EXPECT_EQ(confirmReq.m_strPhone, L"");
    return IDOK;
  });

  EXPECT_EQ(FromWorker([&] { return runner.RunPreparedRenewal(values); }), IDOK);
}

// The message holds "&&" and a line break, and the page is expected to hold it unchanged. The
// service CAs' names are compared as a whole.
TEST_F(SyncPageRunnerTest, ACompensationSetsTheRenewalPrompt) {
  CompensationRenewal values;
  values.message = L"The certificate of A && B\n...";
  values.oldSerialNumber = L"0e0f";
  values.thumbprint = L"BB22";
  values.serviceCas.names = {"the service CA's name (DER)"};
  values.sessionId = L"S-3";
  values.endpoint = "https://ws.example/TokenService/TokenWS";
  values.requestId = 9;
  values.profileId = 3;
  values.deleteOldCert = true;
  values.keySize = 4096;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    EXPECT_EQ(autoRenew.m_strMessage, values.message);
    EXPECT_EQ(autoRenew.m_strOldSerial, L"0e0f");
    EXPECT_EQ(autoRenew.m_strThumbprint, L"BB22");
    EXPECT_EQ(autoRenew.m_serviceCas, values.serviceCas);
    EXPECT_EQ(autoRenew.m_strSessionId, L"S-3");
    EXPECT_EQ(autoRenew.m_strWsUrl, values.endpoint);
    EXPECT_EQ(autoRenew.m_requestId, 9);
    EXPECT_EQ(autoRenew.m_profileId, 3);
    // No value here asks for a new key pair, and the page is expected to show none.
    EXPECT_FALSE(autoRenew.m_bNewKeyPair);
    EXPECT_TRUE(autoRenew.m_bDeleteOldCert);
    EXPECT_EQ(autoRenew.m_nKeySize, 4096);
    return IDOK;
  });
  EXPECT_EQ(FromWorker([&] { return runner.RunCompensation(values); }), IDOK);
}

// The two modal runs are answered in order, and the first dialog's IDCANCEL is what the
// confirmation run returns to the worker.
TEST_F(SyncPageRunnerTest, TheCertificateCheckAndTheContactPromptGetTheirValues) {
  ModalAnswerer answerer;
  answerer
      .Then([&](wxDialog&) {
        EXPECT_EQ(confirmCertInfo.m_nRequestType, 9);
        EXPECT_EQ(confirmCertInfo.m_strCustomerType, L"PERSONAL");
        EXPECT_EQ(confirmCertInfo.m_strCertificate, L"MIIB");
        return IDCANCEL;
      })
      .Then([&](wxDialog&) {
        EXPECT_EQ(cusInfo.m_strWsUrl, "https://ws.example/");
        EXPECT_TRUE(cusInfo.m_bContactRequired);
        EXPECT_EQ(cusInfo.m_certificateInfos.size(), 1u);
        EXPECT_EQ(cusInfo.m_strTokenSerial, L"0123456789ABCDEF");
        return IDOK;
      });
  EXPECT_EQ(FromWorker([&] { return runner.RunCertificateConfirmation({9, L"PERSONAL", L"MIIB"}); }), IDCANCEL);
  // The prompt carries one default certificate info, so the page is checked for the count alone.
  ContactPrompt prompt{"https://ws.example/", std::vector<ws::CertificateInfo>(1), L"0123456789ABCDEF"};
  EXPECT_EQ(FromWorker([&] { return runner.RunContactPrompt(prompt); }), IDOK);
  EXPECT_EQ(answerer.Pending(), 0u);
}

// The screen half of the main window's host, with the state half left empty.
class ScreenOnlyHost : public UiTokenSyncHost {
 public:
  // The state calls do nothing, refreshing returns no certificates, profiles count as present and
  // the token is never removed. What is left to test is the inherited message and notice boxes.
  void SetTokenState(int) override {}
  void AllowMultipleCertificates() override {}
  void ReapplyTicker() override {}
  void ApplyServiceTicker(const TickerUpdate&) override {}
  void SetMenuLink(const std::wstring&, const std::wstring&) override {}
  void ClearNoCertificate() override {}
  void MarkNoCertificate() override {}
  void SessionLoggedOut() override {}
  std::vector<ws::CertificateInfo> RefreshCertificateInfos() override { return {}; }
  bool EnsureCertificationProfiles() override { return true; }
  bool TokenRemoved() override { return false; }
};

TEST_F(SyncPageRunnerTest, TheHostsBoxesComeFromTheWorkerWithTheProgramsCaption) {
  ScreenOnlyHost host;
  ModalAnswerer answerer;
  // The two queued answers close the two boxes. The worker lambda returns 0 only because
  // FromWorker needs a value.
  answerer.Answer(IDOK).Answer(IDOK);
  FromWorker([&] {
    host.ShowMessage(L"Not now", MB_ICONERROR);
    host.ShowNotice(L"Renew &lt;soon&gt;");
    return 0;
  });
  ASSERT_EQ(answerer.Seen().size(), 2u);
  EXPECT_EQ(answerer.Seen()[0].name, L"MessageBox");
  // The error box's title is expected to be whatever LangText gives for that key, and its text is
  // passed through unchanged.
  EXPECT_EQ(answerer.Seen()[0].title, LangText(L"90="));
  EXPECT_EQ(answerer.Seen()[0].text, L"Not now");
  EXPECT_EQ(answerer.Seen()[1].name, L"PPMessageBox");
  // The notice's escaped angle brackets are expected back as plain characters in the PPMessageBox
  // text.
  EXPECT_NE(answerer.Seen()[1].text.find(L"Renew <soon>"), std::wstring::npos);
}

}  // namespace
