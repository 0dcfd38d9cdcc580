// The prepared-renewal page and the renewal prompt carrying out their request from the main window, on
// a test token and the loopback service: the run from the page's button (or Enter) to the page's end,
// and what the prompt does with the PIN.
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/lang_text.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "testbed/service/certificate_desk.h"
#include "tests/app/main_window_fixture.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/modal_answerer.h"
#include "token/p11_pin.h"
#include "token/token_lock.h"
#include "ui/worker_threads.h"

#include <wx/timer.h>

using gui_test::kLeaveAsEnded;
using gui_test::ModalAnswerer;
using gui_test::PumpUntil;

namespace {

constexpr int kPin = 2026;

std::wstring ThumbprintOf(const X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  X509_digest(certificate, EVP_sha1(), digest, &length);
  std::wstring hex;
  constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0x0F];
  }
  return hex;
}

class RenewalPagesTest : public MainWindowTest {
 protected:
  void SetUp() override {
    token = world.bed.CreateToken();
    // Certified by the service's CA, which renews it.
    old = world.bed.AddKeyPair(token, {.subject = {{"CN", "KW Holder"}, {"UID", "CMND:0123"}},
                                       .certificateSerialHex = "5a11d0",
                                       .containerName = "holder",
                                       .keyBits = 1024,
                                       .issuer = &world.service.ca()});
    testsvc::Answer issuing = testsvc::Answer::Accepted();
    issuing.issueCertificates = true;
    world.service.SetDefault(ws::Operation::SendCsr, issuing);
  }

  std::vector<std::string> CertificatesOnToken() const {
    std::vector<std::string> certificates;
    for (const tokenbed::ObjectView& object : world.bed.Objects(token)) {
      if (object.objectClass == CKO_CERTIFICATE) certificates.push_back(object.value);
    }
    return certificates;
  }

  std::vector<std::string> Issued() const {
    std::vector<std::string> issued;
    for (const testsvc::IssuedCertificate& certificate : world.service.certificates().issued()) {
      issued.push_back(certificate.der);
    }
    return issued;
  }

  // The page's members as the synchronisation and the page's show leave them.
  void PrepareRenewal(CConfirmReq& page) {
    page.m_strSessionId = L"S-1";
    page.m_nRequestType = RENEWAL;
    page.m_requestId = 91;
    page.m_profileId = 11;
    page.m_strCertType = L"PERSONAL";
    page.m_strSubjectDn = L"CN=KW Holder, 0.9.2342.19200300.100.1.1=CMND:0123, ST=Ha Noi, C=VN";
    page.m_nCustomerType = PERSONAL;
    page.m_values = {L"KW Holder", L"0123", L"", L"", L"", L"", L"", L"", L"", L"Ha Noi"};
    page.m_strCountry = L"VN";
    page.m_strOldThumbprint = ThumbprintOf(old.certificate.get());
    page.m_strOldSerial = L"5A11D0";
    page.m_strOldContainer = L"holder";
    page.m_strTokenSerial = Utf8ToWide(token.serial);
    page.m_bNewKeyPair = true;
    page.m_bDeleteOldCert = true;
    page.m_nKeySize = 1024;
    page.m_strWsUrl = world.service.endpoint();
  }

  tokenbed::Token token;
  tokenbed::KeyPairOnToken old;
};

TEST_F(RenewalPagesTest, ConfirmRenewsAndEndsThePageOnceTheHolderHasCheckedTheCertificate) {
  Open();
  ASSERT_TRUE(WaitForToken());
  {
    TokenLock lock;
    ASSERT_EQ(P11LoginUser(Utf8ToWide(token.userPin)), CKR_OK);  // the run asks for no PIN then
  }
  CConfirmReq& page = dlg->m_confirmReq;
  PrepareRenewal(page);
  bool confirmDisabled = false;
  ModalAnswerer answerer;
  answerer
      .Then([&](wxDialog&) {
        page.SendCommand(IDOK);
        confirmDisabled = !page.IsItemEnabled(IDOK);
        page.SendCommand(IDOK);  // a second press starts nothing
        return kLeaveAsEnded;
      })
      .Answer(IDOK)   // the holder's check
      .Answer(IDOK);  // "58="

  EXPECT_EQ(page.DoModal(), IDOK);

  EXPECT_TRUE(confirmDisabled);
  ASSERT_EQ(answerer.Seen().size(), 3u);
  EXPECT_EQ(answerer.Seen()[1].name, L"dialog2140");
  EXPECT_EQ(answerer.Seen()[2].text, LangText(L"58="));
  EXPECT_EQ(world.service.requests(ws::Operation::SendCsr).size(), 1u);
  EXPECT_EQ(CertificatesOnToken(), Issued());
  EXPECT_EQ(page.m_requestInfo.cn, L"KW Holder");
}

// A request lost in transport leaves the page open for another Confirm (which reuses its key); a
// refusal by the service closes the page.
TEST_F(RenewalPagesTest, ALostRequestLeavesThePageOpenAndARefusalClosesIt) {
  Open();
  ASSERT_TRUE(WaitForToken());
  {
    TokenLock lock;
    ASSERT_EQ(P11LoginUser(Utf8ToWide(token.userPin)), CKR_OK);
  }
  world.service.Enqueue(ws::Operation::SendCsr, testsvc::Answer::Drop());
  world.service.Enqueue(ws::Operation::SendCsr, testsvc::Answer::Refused(5, L"Withdrawn"));
  CConfirmReq& page = dlg->m_confirmReq;
  PrepareRenewal(page);
  constexpr int kPollMs = 20;
  wxTimer confirmAgain;
  confirmAgain.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!page.IsItemEnabled(IDOK)) {
      confirmAgain.StartOnce(kPollMs);
      return;
    }
    page.SendCommand(IDOK);
  });
  ModalAnswerer answerer;
  answerer
      .Then([&](wxDialog&) {
        page.SendCommand(IDOK);
        return kLeaveAsEnded;
      })
      .Then([&](wxDialog&) {  // "279="
        confirmAgain.StartOnce(kPollMs);
        return IDOK;
      })
      .Answer(IDOK);  // the refusal

  EXPECT_EQ(page.DoModal(), IDCANCEL);

  ASSERT_EQ(answerer.Seen().size(), 3u);
  EXPECT_EQ(answerer.Seen()[1].text, LangText(L"279="));
  EXPECT_EQ(answerer.Seen()[2].text, L"Withdrawn");
  const auto sent = world.service.requests(ws::Operation::SendCsr);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].fields->certificateRequests.at(0).csr, sent[1].fields->certificateRequests.at(0).csr)
      << "the same key asked for again";
  EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{testpki::ToDer(old.certificate.get())}));
}

// The prompt as the synchronisation shows it for a queued COMPENSATION: a wrong PIN leaves it open with
// its edit emptied and the main window logged out; the right one renews the certificate.
TEST_F(RenewalPagesTest, TheRenewalPromptRenewsWithThePinTypedAndStaysOpenAfterAWrongOne) {
  ws::CertificateRequest compensation;
  compensation.type = L"COMPENSATION";
  compensation.requestId = 92;
  compensation.sessionId = L"S-2";
  compensation.oldSerialNumber = L"5a11d0";
  compensation.certificationProfileId = 11;
  compensation.keysize = 1024;
  compensation.generateNewKeyPair = true;
  compensation.deleteOldCertficate = true;
  ws::TokenWsResponse answer;
  answer.certificateRequests = {compensation};
  world.service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(answer));
  // The service's records list the certificate: the serial alone names it among its CA's certificates.
  world.service.SetDefault(ws::Operation::GetCertificateTypes,
                           testsvc::Answer::Accepted(testsvc::CertificateRecords({old.certificate.get()})));

  bool stillOpenAfterWrongPin = false;
  int loggedInAfterWrongPin = -1;
  std::wstring editAfterWrongPin = L"not read";
  CAutoRenew* prompt = nullptr;
  // Polled by a timer in the prompt's own loop (a nested loop here would hold the message box's loop
  // open, and a stream of queued calls would keep the run's end from being handled).
  constexpr int kPollMs = 20;
  wxTimer poll;
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!prompt->IsItemEnabled(IDOK)) {
      poll.StartOnce(kPollMs);
      return;
    }
    stillOpenAfterWrongPin = prompt->GetWindow() && prompt->GetWindow()->IsShown();
    loggedInAfterWrongPin = dlg->m_bLoggedIn;
    editAfterWrongPin = prompt->GetDlgItemText(kPin);
    prompt->SetDlgItemText(kPin, Utf8ToWide(token.userPin));
    prompt->SendCommand(IDOK);
  });
  ModalAnswerer answerer;
  answerer
      .Then([&](wxDialog&) {
        prompt = &dlg->m_autoRenew;
        dlg->m_bLoggedIn = 1;  // the certificate page's earlier log-in
        prompt->SetDlgItemText(kPin, L"00000000");
        prompt->SendCommand(IDOK);
        return kLeaveAsEnded;
      })
      .Then([&](wxDialog&) {  // "54=" with the tries left; then the right PIN, once OK is back
        poll.StartOnce(kPollMs);
        return IDOK;
      })
      .Answer(IDOK);  // "58="
  Open();
  ASSERT_TRUE(WaitForToken());

  EXPECT_TRUE(stillOpenAfterWrongPin);
  EXPECT_EQ(loggedInAfterWrongPin, 0) << "the failed login logged the session out: the PIN gate asks again";
  EXPECT_EQ(editAfterWrongPin, L"");
  ASSERT_EQ(answerer.Seen().size(), 3u);
  EXPECT_EQ(answerer.Seen()[0].name, L"dialog2032");
  EXPECT_EQ(answerer.Seen()[1].text, LangText(L"54=") + L"9");
  EXPECT_EQ(answerer.Seen()[2].text, LangText(L"58="));
  const auto sent = world.service.requests(ws::Operation::SendCsr);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields->certificateRequests.at(0).type, L"COMPENSATION");
  EXPECT_EQ(CertificatesOnToken(), Issued());
  EXPECT_EQ(world.LogCount(token.userPin), 0);
}

}  // namespace
