// The certificate deletion from the tree item "12=" on a test token and the loopback service: the
// contacts of the chosen certificate, the mailed code typed back, exactly the chosen certificate (and
// its keys only when no other certificate uses them) leaving the token, and the removal reported.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/lang_text.h"
#include "flows/token_certificates.h"
#include "platform/text_convert.h"
#include "tests/app/main_window_fixture.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/window_capture.h"
#include "tests/support/build_values.h"
#include "token/cert_names.h"
#include "token/certificate_facts.h"
#include "ui/combo_box.h"
#include "ui/worker_threads.h"

using gui_test::kLeaveAsEnded;
using gui_test::ModalAnswerer;
using gui_test::PumpUntil;

namespace {

// Control ids of the deletion page; kCodeEntry is also the entry field of the PIN prompt and the
// code prompt.
constexpr int kCertificate = 2174;
constexpr int kFirstRowField = 2147;
constexpr int kPhone = 2157;
constexpr int kEmail = 2158;
constexpr int kConfirmCheck = 2175;
constexpr int kDelete = 2159;
constexpr int kCodeEntry = 2026;

// The contacts of the certificates, their serials written in lower case.
ws::TokenWsResponse ContactsAnswer() {
  ws::TokenWsResponse response;
  // Records for serials 0A1B2D (the renewal in ARenewalOnTheSameKeyKeepsTheKeys) and 5A11D0, none
  // for 0A1B2C. Both share one email and phone.
  for (const wchar_t* serial : {L"0a1b2d", L"5a11d0"}) {
    ws::CustomerInfo record;
    record.serialNumber = serial;
    record.email = L"binh@zel.vn";
    record.phone = L"0909 111";
    response.customerInfo.push_back(std::move(record));
  }
  return response;
}

class CertDeleteTest : public MainWindowTest {
 protected:
  // Each test gets a fresh token and adds key pairs itself, so it chooses which certificates the
  // token holds.
  void SetUp() override { token = world.bed.CreateToken(); }

  void AddFirst() {
    first = world.bed.AddKeyPair(token, {.subject = {{"CN", "Nguyen Van An"}, {"UID", "CMND:012 345"}},
                                         .certificateSerialHex = "0A1B2C", .containerName = "c1", .keyBits = 1024});
  }
  void AddSecond() {
    second = world.bed.AddKeyPair(token, {.subject = {{"CN", "Tran Binh"}}, .certificateSerialHex = "5A11D0",
                                          .containerName = "c2", .keyBits = 1024});
  }

  // The tree item "12=", through the PIN gate.
  void RunFromTree() {
    // Settle then pumps until one worker is left, the slot watcher's, which the tests take as the
    // flow having ended.
    Select(L"5=");
    Select(L"12=");
    Settle();
  }

  void OpenAndLogIn(bool withFirst = true) {
    if (withFirst) AddFirst();
    AddSecond();
    Open();
    ASSERT_TRUE(WaitForToken());
    // Set once the token is open; a test that needs another answer enqueues it afterwards.
    world.service.SetDefault(ws::Operation::GetCustomerInfo, testsvc::Answer::Accepted(ContactsAnswer()));
  }

  void Settle() {
    // Pumping events can start another worker after the count reached one, so the count is checked
    // again after each pump.
    do {
      ASSERT_TRUE(PumpUntil([] { return ui::RunningWorkerCount() == 1; }));
      gui_test::PumpEvents();
    } while (ui::RunningWorkerCount() != 1);
  }

  // The PIN prompt of the gate, then the page: the certificate of the serial chosen, its contacts awaited,
  // the confirmation ticked and Delete pressed.
  void RunDeletion(ModalAnswerer& answerer, std::wstring chosen = L"5A11D0") {
    // The first dialog is the gate's PIN prompt, answered with the token's user PIN.
    answerer.Then([this](wxDialog&) {
      dlg->m_password.SetDlgItemText(kCodeEntry, Utf8ToWide(token.userPin));
      dlg->m_password.SendCommand(IDOK);
      return kLeaveAsEnded;
    });
    answerer.Then([this, chosen](wxDialog& shown) {
      EXPECT_EQ(shown.GetName(), "dialog2145");
      CCertDelete& page = dlg->m_certDelete;
      // Waits for the page's own workers, such as the contacts request, to finish.
      EXPECT_TRUE(PumpUntil([&] { return ui::RunningWorkerCount() == 1; }));
      gui_test::PumpEvents();
      auto* combo = page.GetItem<CComboBox>(kCertificate);
      // Unticked first, because a ticked confirmation locks the certificate choice.
      page.CheckDlgButton(kConfirmCheck, BST_UNCHECKED);
      int index = -1;
      // The last item whose text equals the serial wins; if none does, index stays -1 and
      // EXPECT_GE reports it.
      for (int i = 0; i < static_cast<int>(combo->GetCount()); ++i) {
        if (combo->GetLBText(i) == chosen) index = i;
      }
      EXPECT_GE(index, 0);
      combo->SetCurSel(index);
      // The handlers are called by hand after each programmatic change, so the page reacts as it
      // would to a choice made by the user.
      page.OnCbnSelchangeCertificate();
      shownRow1 = page.GetDlgItemText(kFirstRowField);
      shownEmail = page.GetDlgItemText(kEmail);
      shownPhone = page.GetDlgItemText(kPhone);
      page.CheckDlgButton(kConfirmCheck, BST_CHECKED);
      page.OnBnClickedConfirmCheck();
      page.SendCommand(kDelete);
      // While the deletion runs, both Delete and the tick are disabled.
      EXPECT_FALSE(page.IsItemEnabled(kDelete));
      EXPECT_FALSE(page.IsItemEnabled(kConfirmCheck));
      return kLeaveAsEnded;
    });
  }

  // Types a text built from the mailed code into the code prompt.
  ModalAnswerer::Action TypeCode(std::wstring before, std::wstring after, bool blankInside = false) {
    // before and after are copied into the action, because it runs later, when the code prompt
    // appears.
    return [this, before, after, blankInside](wxDialog& shown) {
      EXPECT_EQ(dlg->m_certDelete.m_codePrompt.GetWindow(), &shown);
      std::wstring code = MailedCode();
      // A blank at position 3 splits a six-digit code into "123 456". The first test expects this
      // form to be refused with "812=".
      if (blankInside) code.insert(3, L" ");
      dlg->m_certDelete.m_codePrompt.SetDlgItemText(kCodeEntry, before + code + after);
      dlg->m_certDelete.m_codePrompt.SendCommand(IDOK);
      return kLeaveAsEnded;
    };
  }

  // Once the deletion has ended with the page open (the tick usable again, no worker but the slot
  // watcher's), looks at the page and ends it.
  void LookWhenDeletionEnded(std::function<void(CCertDelete&)> look) {
    // The timer checks every 20 ms. When the deadline passes, it stops anyway and records the
    // failure instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + gui_test::kConditionLimit;
    m_poll.Bind(wxEVT_TIMER, [this, look, deadline](wxTimerEvent&) {
      CCertDelete& page = dlg->m_certDelete;
      const bool ended = page.IsWindow() && page.IsItemEnabled(kConfirmCheck) && ui::RunningWorkerCount() == 1;
      if (!ended && std::chrono::steady_clock::now() < deadline) return;
      m_poll.Stop();
      EXPECT_TRUE(ended) << "the deletion did not end with the page open";
      // If the page has already gone, look is skipped and only the failure stays.
      if (!page.IsWindow()) return;
      look(page);
      page.EndDialog(IDCANCEL);
    });
    m_poll.Start(20);
  }

  std::wstring MailedCode() const {
    const auto sent = world.service.requests(ws::Operation::SendMailOtp);
    // The code comes from the last SendMailOtp request the service received; it is empty if there
    // was none or the request carried no code.
    return sent.empty() || !sent.back().fields->otp ? std::wstring() : *sent.back().fields->otp;
  }

  static std::wstring ThumbprintOf(const X509* certificate) {
    return Utf8ToWide(GetCertThumbprint(testpki::ToDer(certificate)));
  }

  // What the token holds: certificates by DER, keys by CKA_ID.
  bool HasCertificate(const X509* certificate) const {
    const std::string der = testpki::ToDer(certificate);
    const auto objects = world.bed.Objects(token);
    // Matches exact DER, so a renewal with the same subject counts as a different certificate.
    return std::ranges::any_of(objects, [&](const auto& o) { return o.objectClass == CKO_CERTIFICATE && o.value == der; });
  }
  int KeysWithId(const std::string& id) const {
    const auto objects = world.bed.Objects(token);
    // Counts private and public keys together, so a whole key pair counts as 2.
    return static_cast<int>(std::ranges::count_if(objects, [&](const auto& o) {
      return (o.objectClass == CKO_PRIVATE_KEY || o.objectClass == CKO_PUBLIC_KEY) && o.id == id;
    }));
  }

  std::vector<std::wstring> MessageTexts(const ModalAnswerer& answerer) const {
    std::vector<std::wstring> texts;
    for (const auto& seen : answerer.Seen()) {
      // Only message boxes, in the order they were shown.
      if (seen.name == L"MessageBox") texts.push_back(seen.text);
    }
    return texts;
  }

  wxTimer m_poll;
  tokenbed::Token token;
  tokenbed::KeyPairOnToken first;
  tokenbed::KeyPairOnToken second;
  std::wstring shownRow1;
  std::wstring shownEmail;
  std::wstring shownPhone;
};

TEST_F(CertDeleteTest, TheMailedCodeDeletesTheChosenCertificateAndItsKeysOnly) {
  OpenAndLogIn();
  ModalAnswerer answerer;
  RunDeletion(answerer);
  answerer.Answer(IDOK);                           // "810="
  answerer.Then(TypeCode(L"", L"", true));         // a blank inside the code
  answerer.Answer(IDOK);                           // "812="
  answerer.Then(TypeCode(L"  ", L" \t"));          // outer blanks pass
  answerer.Answer(IDOK);                           // "811="
  RunFromTree();
  // Every queued answer was used, so the flow showed exactly the expected dialogs.
  EXPECT_EQ(answerer.Pending(), 0u);

  EXPECT_EQ(shownRow1, L"Tran Binh");
  EXPECT_EQ(shownEmail, L"binh@zel.vn");
  EXPECT_EQ(shownPhone, L"0909 111");
  // The code with a blank inside is refused once; the outer blanks are trimmed, and that try
  // succeeds.
  EXPECT_EQ(MessageTexts(answerer), (std::vector<std::wstring>{LangText(L"810="), LangText(L"812="), LangText(L"811=")}));
  EXPECT_EQ(MailedCode().size(), 6u);
  EXPECT_FALSE(HasCertificate(second.certificate.get()));
  EXPECT_EQ(KeysWithId(second.id), 0);
  EXPECT_TRUE(HasCertificate(first.certificate.get()));
  // The first pair's keys stay because they carry another CKA_ID.
  EXPECT_EQ(KeysWithId(first.id), 2);

  const auto sent = world.service.requests(ws::Operation::SendMailOtp);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].fields->certificateRequests.size(), 1u);
  EXPECT_EQ(sent[0].fields->certificateRequests[0].thumbprint, ThumbprintOf(second.certificate.get()));
  const auto reported = world.service.requests(ws::Operation::UpdateRemovedCertificate);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].fields->certificateRequests.at(0).thumbprint, ThumbprintOf(second.certificate.get()));
  // The removal report carries no code.
  EXPECT_FALSE(reported[0].fields->otp);
  const auto asked = world.service.requests(ws::Operation::GetCustomerInfo);
  ASSERT_FALSE(asked.empty());
  // Both certificates' contacts are asked for in one request. The answer gives the serial in lower
  // case, yet the page shows 5A11D0's email, so the match ignores case.
  ASSERT_EQ(asked[0].fields->customerInfo.size(), 2u);
  EXPECT_TRUE(std::ranges::any_of(asked[0].fields->customerInfo, [this](const ws::CustomerInfo& record) {
    return record.serialNumber == L"5A11D0" && record.thumbprint == ThumbprintOf(second.certificate.get());
  }));
  EXPECT_EQ(dlg->m_certDelete.m_containerNames, std::vector<std::wstring>{L"c1"});
  // A certificate remains, so the tree keeps offering deletion.
  EXPECT_TRUE(FindItem(Text(L"12=")).IsOk());
}

// An answer without its "return" record leaves the page open: it then lists what the token holds, so a
// further deletion cannot act on a shifted entry.
TEST_F(CertDeleteTest, APageLeftOpenAfterADeletionListsWhatTheTokenHolds) {
  OpenAndLogIn();
  // Only the report's first answer lacks the return record.
  world.service.Enqueue(ws::Operation::UpdateRemovedCertificate, testsvc::Answer::WithoutReturn());
  bool looked = false;
  ModalAnswerer answerer;
  RunDeletion(answerer);
  answerer.Answer(IDOK);  // "810="
  // Polling starts just before the code is typed, so it watches the whole deletion that follows.
  answerer.Then([this, &looked, code = TypeCode(L" ", L"")](wxDialog& shown) {
    LookWhenDeletionEnded([this, &looked](CCertDelete& page) {
      looked = true;
      auto* combo = page.GetItem<CComboBox>(kCertificate);
      // Only the remaining certificate is listed, with its own subject on the first row.
      EXPECT_EQ(combo->GetCount(), 1u);
      EXPECT_EQ(combo->GetLBText(0), L"0A1B2C");
      EXPECT_EQ(page.GetDlgItemText(kFirstRowField), L"Nguyen Van An");
      EXPECT_EQ(page.m_containerNames, std::vector<std::wstring>{L"c1"});
      EXPECT_TRUE(page.IsItemEnabled(kCertificate));
      EXPECT_FALSE(page.IsItemEnabled(kDelete));
      // The tick is cleared, so Delete needs a fresh confirmation.
      EXPECT_EQ(page.IsDlgButtonChecked(kConfirmCheck), BST_UNCHECKED);
    });
    return code(shown);
  });
  RunFromTree();
  EXPECT_TRUE(looked);
  EXPECT_EQ(MessageTexts(answerer), std::vector<std::wstring>{LangText(L"810=")});
  EXPECT_FALSE(HasCertificate(second.certificate.get()));
  EXPECT_EQ(world.service.requests(ws::Operation::UpdateRemovedCertificate).size(), 1u);
}

// The page lists the token's certificates and shows the first at once; the contacts wait for the
// service; the confirmation fixes the choice, also when the contacts arrive after it.
TEST_F(CertDeleteTest, TheConfirmationFixesTheChoice) {
  OpenAndLogIn();
  // The token lists its certificates in no fixed order: the first listed gets a record of its own.
  ws::TokenWsResponse contacts = ContactsAnswer();
  // The record replaced is the one for 0A1B2D, now keyed by the first listed serial in lower case.
  // If that serial is 5A11D0, both records name it.
  std::wstring firstSerial = ReadCertificateFacts(*ReadTokenCertificateList().front().certificate).SerialUpper();
  std::transform(firstSerial.begin(), firstSerial.end(), firstSerial.begin(), ::towlower);
  contacts.customerInfo.front().serialNumber = firstSerial;
  world.service.Enqueue(ws::Operation::GetCustomerInfo, testsvc::Answer::Accepted(contacts));
  // The answer is held back until Release, so the page opens with the contacts still pending and
  // an empty email field.
  world.service.Hold(ws::Operation::GetCustomerInfo);
  ModalAnswerer answerer;
  answerer.Then([this](wxDialog&) {
    dlg->m_password.SetDlgItemText(kCodeEntry, Utf8ToWide(token.userPin));
    dlg->m_password.SendCommand(IDOK);
    return kLeaveAsEnded;
  });
  answerer.Then([this](wxDialog&) {
    CCertDelete& page = dlg->m_certDelete;
    auto* combo = page.GetItem<CComboBox>(kCertificate);
    const std::vector<TokenCertificate> onToken = ReadTokenCertificateList();
    EXPECT_EQ(combo->GetCount(), onToken.size());
    for (std::size_t i = 0; i < onToken.size(); ++i) {
      EXPECT_EQ(combo->GetLBText(static_cast<int>(i)), ReadCertificateFacts(*onToken[i].certificate).SerialUpper());
    }
    // The first certificate is chosen and shown at once, without waiting for the contacts.
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(page.GetDlgItemText(kFirstRowField), ReadCertificateFacts(*onToken[0].certificate).subject.cn);
    EXPECT_EQ(page.GetDlgItemText(kEmail), L"");
    EXPECT_FALSE(page.IsItemEnabled(kDelete));
    page.CheckDlgButton(kConfirmCheck, BST_CHECKED);
    page.OnBnClickedConfirmCheck();
    EXPECT_TRUE(page.IsItemEnabled(kDelete));
    // Ticking the confirmation enables Delete and locks the combo.
    EXPECT_FALSE(page.IsItemEnabled(kCertificate));
    // The contacts arrive while the confirmation is ticked.
    world.service.Release(ws::Operation::GetCustomerInfo);
    EXPECT_TRUE(PumpUntil([&] { return page.GetDlgItemText(kEmail) == L"binh@zel.vn"; }))
        << "the contacts did not arrive";
    // The contacts arriving do not unlock the choice.
    EXPECT_FALSE(page.IsItemEnabled(kCertificate));
    gui_test::SaveScreenshot(page.GetWindow(), "cert_delete");
    page.CheckDlgButton(kConfirmCheck, BST_UNCHECKED);
    page.OnBnClickedConfirmCheck();
    EXPECT_FALSE(page.IsItemEnabled(kDelete));
    EXPECT_TRUE(page.IsItemEnabled(kCertificate));
    // Cancelling ends the page without a deletion, so no code is ever requested.
    return IDCANCEL;
  });
  RunFromTree();
  EXPECT_EQ(answerer.Pending(), 0u);
  EXPECT_TRUE(world.service.requests(ws::Operation::SendMailOtp).empty());
}

TEST_F(CertDeleteTest, ARenewalOnTheSameKeyKeepsTheKeys) {
  AddFirst();
  testpki::CertificateOptions options;
  options.serialHex = "0A1B2D";
  // The renewal is issued on the first pair's key with serial 0A1B2D. It is stored under the same
  // CKA_ID and container, so the two certificates share the keys.
  const ossl::X509Ptr renewed = world.bed.ca().Issue(first.key.get(), {{"CN", "Nguyen Van An"}}, options);
  world.bed.AddCertificate(token, renewed.get(), {.containerName = "c1", .id = first.id});
  // false because the first pair, renewal included, is already on the token; the second pair is
  // still added.
  OpenAndLogIn(false);
  ModalAnswerer answerer;
  RunDeletion(answerer, L"0A1B2D");
  answerer.Answer(IDOK);
  answerer.Then(TypeCode(L"", L""));
  answerer.Answer(IDOK);
  RunFromTree();
  EXPECT_FALSE(HasCertificate(renewed.get()));
  EXPECT_TRUE(HasCertificate(first.certificate.get()));
  // Both keys stay, because the original certificate still uses their id.
  EXPECT_EQ(KeysWithId(first.id), 2);
}

TEST_F(CertDeleteTest, ACertificateLeftOnTheTokenIsNotReported) {
  OpenAndLogIn();
  ModalAnswerer answerer;
  RunDeletion(answerer);
  answerer.Answer(IDOK);
  answerer.Then([this, code = TypeCode(L"", L"")](wxDialog& shown) {
    // The failure is set just before the code is sent, so only the object destruction that follows
    // fails.
    world.bed.InjectFailure({.call = "C_DestroyObject", .code = CKR_DEVICE_ERROR});
    return code(shown);
  });
  // "830=": the page stays open for another try; the test leaves it.
  answerer.Then([this](wxDialog&) {
    // The close is posted, so it runs after this message box has returned.
    dlg->m_certDelete.GetWindowHandle().Post([](CDialog& page) { page.EndDialog(IDCANCEL); });
    return IDOK;
  });
  RunFromTree();
  // Cleared once the flow has ended, before the token's objects are read.
  world.bed.ClearFailures();
  const std::vector<std::wstring> texts = MessageTexts(answerer);
  // The expected messages are "810=", then the failure "830=".
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], LangText(L"830="));
  EXPECT_TRUE(HasCertificate(second.certificate.get()));
  EXPECT_TRUE(world.service.requests(ws::Operation::UpdateRemovedCertificate).empty());
}

TEST_F(CertDeleteTest, ARefusedCodeRequestChangesNothing) {
  OpenAndLogIn();
  world.service.Enqueue(ws::Operation::SendMailOtp, testsvc::Answer::Refused(3, L"No mail"));
  ModalAnswerer answerer;
  RunDeletion(answerer);
  answerer.Answer(IDOK);  // the refusal
  RunFromTree();
  // The refusal's own text is shown as the service gave it, and nothing else.
  EXPECT_EQ(MessageTexts(answerer), std::vector<std::wstring>{L"No mail"});
  EXPECT_TRUE(HasCertificate(second.certificate.get()));
  EXPECT_EQ(KeysWithId(second.id), 2);
  EXPECT_TRUE(world.service.requests(ws::Operation::UpdateRemovedCertificate).empty());
}

TEST_F(CertDeleteTest, TheDemoServiceTakesTheDemoCertificatesDeletion) {
  OpenAndLogIn(false);
  // Reset drops the defaults set by OpenAndLogIn; the demo scenario then answers every operation.
  world.service.Reset();
  world.service.LoadFile(std::filesystem::path(KW_SOURCE_DIR) / "testbed/demo/demo_scenario.json");
  ModalAnswerer answerer;
  RunDeletion(answerer);
  answerer.Answer(IDOK);
  answerer.Then(TypeCode(L"", L""));
  answerer.Answer(IDOK);
  RunFromTree();
  EXPECT_EQ(shownEmail, L"an.nguyen@demo.example");
  // No "812=" here, because the code is typed without blanks.
  EXPECT_EQ(MessageTexts(answerer), (std::vector<std::wstring>{LangText(L"810="), LangText(L"811=")}));
  EXPECT_FALSE(HasCertificate(second.certificate.get()));
}

TEST_F(CertDeleteTest, TheLastCertificateGoneTheTreeOffersARegistration) {
  OpenAndLogIn(false);
  ModalAnswerer answerer;
  RunDeletion(answerer);
  answerer.Answer(IDOK);
  answerer.Then(TypeCode(L"", L""));
  answerer.Answer(IDOK);
  RunFromTree();
  EXPECT_FALSE(HasCertificate(second.certificate.get()));
  EXPECT_TRUE(dlg->m_certDelete.m_containerNames.empty());
  // With no certificate left, the tree offers "239=" instead of "12=".
  EXPECT_TRUE(FindItem(Text(L"239=")).IsOk());
  EXPECT_FALSE(FindItem(Text(L"12=")).IsOk());
}

// The holder closes the page while the removal is being reported: the tree still follows the token, and
// the report's outcome still reaches the holder, over the main window.
TEST_F(CertDeleteTest, ThePageClosedDuringTheReportTheTreeFollowsTheTokenAndTheOutcomeShows) {
  OpenAndLogIn(false);
  // The report's answer waits until the page has been closed.
  world.service.Hold(ws::Operation::UpdateRemovedCertificate);
  const auto deadline = std::chrono::steady_clock::now() + gui_test::kConditionLimit;
  bool reported = false;
  bool cancelled = false;
  // Fires once the report's request has reached the service or the deadline has passed. cancelled
  // records whether the page was still open at that moment; then the page is cancelled and the
  // held answer released.
  m_poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    reported = !world.service.requests(ws::Operation::UpdateRemovedCertificate).empty();
    if (!reported && std::chrono::steady_clock::now() < deadline) return;
    m_poll.Stop();
    cancelled = dlg->m_certDelete.IsWindow();
    dlg->m_certDelete.OnBnClickedCancel();
    world.service.Release(ws::Operation::UpdateRemovedCertificate);
  });
  m_poll.Start(20);
  ModalAnswerer answerer;
  RunDeletion(answerer);
  answerer.Answer(IDOK);  // "810="
  answerer.Then(TypeCode(L"", L""));
  answerer.Answer(IDOK);  // "811=", over the main window
  RunFromTree();

  EXPECT_TRUE(reported) << "the removal was not reported";
  EXPECT_TRUE(cancelled) << "the page was not open while the report was on its way";
  EXPECT_FALSE(HasCertificate(second.certificate.get()));
  // "811=" is still shown after the page has closed.
  EXPECT_EQ(MessageTexts(answerer), (std::vector<std::wstring>{Text(L"810="), Text(L"811=")}));
  EXPECT_TRUE(FindItem(Text(L"239=")).IsOk());
  EXPECT_FALSE(FindItem(Text(L"12=")).IsOk());
}

}  // namespace
