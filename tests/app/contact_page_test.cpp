// The subscriber contact page on a test token with two certificates and the loopback service: the
// certificates it lists, the service's records it shows, what an update sends, each answer of the
// two calls, the checks of the contact data, the note, and the page as the synchronisation's prompt.
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "pages/subscriber/cus_info.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "tests/app/main_window_fixture.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/support/build_values.h"
#include "tests/support/test_log.h"
#include "token/cert_names.h"
#include "ui/combo_box.h"
#include "ui/worker_threads.h"

using gui_test::kLeaveAsEnded;
using gui_test::ModalAnswerer;
using gui_test::PumpUntil;
using testing_support::CountInLog;

namespace {

// Control ids of the contact page that the tests read and drive.
constexpr int kCertificate = 1103;
constexpr int kNote = 1227;
constexpr int kPhone = 1159;
constexpr int kEmail = 1162;
constexpr int kUpdate = 1169;

// Waits until the page's worker has ended (the slot watcher alone is left) and its result has run.
void Settle() {
  // PumpUntil gives false if the count never drops to one, which fails the test. The extra pump
  // then runs the result the worker posted.
  ASSERT_TRUE(PumpUntil([] { return ui::RunningWorkerCount() == 1; }));
  gui_test::PumpEvents();
}

// Leaves the thumbprint empty. Comparisons against sent records therefore show that records taken
// from the service go back without one.
ws::CustomerInfo Record(std::optional<std::wstring> serial, std::wstring phone, std::wstring email) {
  ws::CustomerInfo record;
  record.serialNumber = std::move(serial);
  record.phone = std::move(phone);
  record.email = std::move(email);
  return record;
}

// Wraps the records in an accepted answer, as getCustomerInfo returns them.
testsvc::Answer Records(std::vector<ws::CustomerInfo> records) {
  ws::TokenWsResponse response;
  response.customerInfo = std::move(records);
  return testsvc::Answer::Accepted(std::move(response));
}

class ContactPageTest : public MainWindowTest {
 protected:
  // The first certificate's serial octets are 01 AB; the second's 0B 02.
  void OpenWithTwoCertificates() {
    // Default token options. The first certificate has C, O and CN; the second has no C. The note
    // test relies on the first one's CN and O.
    token = world.bed.CreateToken({});
    first = world.bed.AddKeyPair(token, {.subject = {{"C", "VN"}, {"O", "ZEL Demo"}, {"CN", "Nguyen Van An"}},
                                         .certificateSerialHex = "01AB", .containerName = "a"});
    second = world.bed.AddKeyPair(token, {.subject = {{"O", "ZEL Staff"}, {"CN", "Tran Thi Binh"}},
                                          .certificateSerialHex = "0B02", .containerName = "b"});
    Open();
    ASSERT_TRUE(WaitForToken());
    // `page` is a page of its own, not the main window's. Copying the URL sends its calls to the
    // loopback service.
    page.m_strWsUrl = dlg->m_strWsUrl;
  }

  static std::wstring Thumbprint(const tokenbed::KeyPairOnToken& keyPair) {
    // The thumbprint as wide text, computed from the certificate's DER: the same form the page
    // sends.
    return Utf8ToWide(GetCertThumbprint(testpki::ToDer(keyPair.certificate.get())));
  }

  struct PageRun {
    int result = 0;
    std::vector<gui_test::SeenDialog> seen;  // the page first, then the message boxes it showed
  };

  // Runs the page; `inside` works in it once its getCustomerInfo has answered and returns its end.
  // The page's message boxes are answered with OK.
  PageRun RunPage(std::size_t boxes, std::function<int()> inside) {
    // The handler for the page is registered first. The IDOK answers then go to the page's message
    // boxes in the order they appear.
    ModalAnswerer answerer;
    answerer.Then([inside = std::move(inside)](wxDialog&) {
      // Waits for the page's getCustomerInfo worker and its result before `inside` touches the
      // controls.
      Settle();
      return inside();
    });
    for (std::size_t i = 0; i < boxes; ++i) answerer.Answer(IDOK);
    PageRun run;
    // DoModal returns only when the page ends, either by itself (kLeaveAsEnded) or with the value
    // `inside` returned.
    run.result = page.DoModal();
    // Lets a worker the page left running end before Seen is read.
    Settle();
    run.seen = answerer.Seen();
    return run;
  }

  void Choose(int item) {
    // SetSelection sends no wx event, so the combo box event is built and processed here to run
    // the page's selection handler.
    auto* list = page.GetItem<CComboBox>(kCertificate);
    list->SetSelection(item);
    wxCommandEvent event(wxEVT_COMBOBOX, kCertificate);
    event.SetEventObject(list);
    event.SetInt(item);
    list->GetEventHandler()->ProcessEvent(event);
  }

  // Chooses the certificate of the serial text: the token lists its certificates in an order of its own.
  void ChooseSerial(const std::wstring& serial) {
    auto* list = page.GetItem<CComboBox>(kCertificate);
    for (int i = 0; i < static_cast<int>(list->GetCount()); ++i) {
      if (list->GetLBText(i) == serial) return Choose(i);
    }
    // Records a failure and continues, so the checks that follow still report.
    ADD_FAILURE() << "not listed: " << WideToUtf8(serial);
  }

  void Update(const std::wstring& phone, const std::wstring& email) {
    page.SetDlgItemText(kPhone, phone);
    page.SetDlgItemText(kEmail, email);
    // The phone and email are read from the fields only when the update command runs, so both must
    // be set first.
    page.SendCommand(kUpdate);
    Settle();
  }

  std::vector<ws::CustomerInfo> LastSent(ws::Operation operation) {
    const auto sent = world.service.requests(operation);
    // Gives an empty vector when no request was made or it had no fields. An empty expectation
    // therefore also covers "not sent".
    if (sent.empty() || !sent.back().fields) return {};
    return sent.back().fields->customerInfo;
  }

  tokenbed::Token token;
  tokenbed::KeyPairOnToken first;
  tokenbed::KeyPairOnToken second;
  CCusInfo page;
};

TEST_F(ContactPageTest, ListsTheCertificatesAndShowsTheFirstRecordOfTheChosenOne) {
  OpenWithTwoCertificates();
  world.service.Enqueue(ws::Operation::GetCustomerInfo,
                        Records({Record(L"01ab", L"0912345678", L"an@zel.vn"), Record(L"01AB", L"0900000000", L"x@y.vn"),
                                 Record(std::nullopt, L"", L"kept@zel.vn")}));
  world.service.SetDefault(ws::Operation::SetCustomerInfo, testsvc::Answer::Accepted());
  const PageRun run = RunPage(1, [&] {
    auto* list = page.GetItem<CComboBox>(kCertificate);
    EXPECT_EQ(static_cast<int>(list->GetCount()), 2);
    EXPECT_EQ((std::set<std::wstring>{list->GetLBText(0), list->GetLBText(1)}), (std::set<std::wstring>{L"01AB", L"0B02"}));
    ChooseSerial(L"01AB");
    EXPECT_EQ(page.GetDlgItemText(kPhone), L"0912345678");
    EXPECT_EQ(page.GetDlgItemText(kEmail), L"an@zel.vn");
    // Phone blanks are removed: "0987 654 321" is sent as "0987654321". The email's leading blank
    // is kept.
    Update(L"0987 654 321", L" new@zel.vn");
    return kLeaveAsEnded;
  });
  EXPECT_EQ(run.result, IDOK);
  // The page is followed by exactly one message box.
  ASSERT_EQ(run.seen.size(), 2u);
  EXPECT_EQ(run.seen[1].text, LangText(L"224="));

  // The service was asked about both certificates by serial text and thumbprint only.
  auto asked = LastSent(ws::Operation::GetCustomerInfo);
  ASSERT_EQ(asked.size(), 2u);
  // The token gives its certificates in its own order, so the 01AB entry is moved first before
  // comparing.
  if (asked[0].serialNumber != L"01AB") std::swap(asked[0], asked[1]);
  ws::CustomerInfo own;
  own.serialNumber = L"01AB";
  own.thumbprint = Thumbprint(first);
  // The question carries only a serial and a thumbprint: no phone or email.
  EXPECT_EQ(asked[0], own);
  own.serialNumber = L"0B02";
  own.thumbprint = Thumbprint(second);
  EXPECT_EQ(asked[1], own);

  // Both records of the certificate carry the new data; the record without serial goes back as it was.
  const auto sent = LastSent(ws::Operation::SetCustomerInfo);
  // Both records of 01AB carry the new data. The serial-less record goes back unchanged.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], Record(L"01ab", L"0987654321", L" new@zel.vn"));
  EXPECT_EQ(sent[1], Record(L"01AB", L"0987654321", L" new@zel.vn"));
  EXPECT_EQ(sent[2], Record(std::nullopt, L"", L"kept@zel.vn"));
  const auto request = world.service.requests(ws::Operation::SetCustomerInfo).back().fields;
  // The request names the token by the serial read from the token itself.
  EXPECT_EQ(request->tokenInfo->tokenSn, Utf8ToWide(token.serial));
  // After an accepted update, the page keeps exactly what it sent as its records.
  EXPECT_EQ(page.m_customerInfos, sent);
}

TEST_F(ContactPageTest, ACertificateWithoutARecordGetsItsOwnRecordSent) {
  OpenWithTwoCertificates();
  world.service.Enqueue(ws::Operation::GetCustomerInfo, Records({Record(L"01AB", L"0912345678", L"an@zel.vn")}));
  world.service.SetDefault(ws::Operation::SetCustomerInfo, testsvc::Answer::Accepted());
  const PageRun run = RunPage(1, [&] {
    ChooseSerial(L"01AB");
    // 0B02 has no record, so the fields still show 01AB's data.
    ChooseSerial(L"0B02");
    // No record: the fields keep what they showed.
    EXPECT_EQ(page.GetDlgItemText(kEmail), L"an@zel.vn");
    // An empty phone passes the checks. In the check test, an empty email does not.
    Update(L"", L"binh@zel.vn");
    return kLeaveAsEnded;
  });
  EXPECT_EQ(run.result, IDOK);
  ws::CustomerInfo expected = Record(L"0B02", L"", L"binh@zel.vn");
  expected.thumbprint = Thumbprint(second);
  // Only the new record is sent, with its thumbprint; the existing 01AB record is not.
  EXPECT_EQ(LastSent(ws::Operation::SetCustomerInfo), std::vector<ws::CustomerInfo>{expected});
}

TEST_F(ContactPageTest, AFailedOrRefusedRecordRequestClosesThePage) {
  OpenWithTwoCertificates();
  const struct {
    const char* name;
    testsvc::Answer answer;
    std::wstring shown;
  } cases[] = {
      {"dropped", testsvc::Answer::Drop(), LangText(L"305=")},
      {"refused", testsvc::Answer::Refused(7, L"Thuê bao không tồn tại"), L"Thuê bao không tồn tại"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same page object is run once per case, and each run asks the service again.
    world.service.Enqueue(ws::Operation::GetCustomerInfo, c.answer);
    ModalAnswerer answerer;
    answerer.Then([](wxDialog&) { return kLeaveAsEnded; });
    answerer.Answer(IDOK);
    // The page ends by itself with IDCANCEL once its message is answered.
    EXPECT_EQ(page.DoModal(), IDCANCEL);
    Settle();
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[1].text, c.shown);
  }
  // Neither failure leads to an update request.
  EXPECT_TRUE(world.service.requests(ws::Operation::SetCustomerInfo).empty());
}

// The token's serial unreadable: logged, and the serial the main window copied in goes with the request.
TEST_F(ContactPageTest, AnUnreadableTokenSerialLeavesTheOneCopiedIn) {
  OpenWithTwoCertificates();
  world.service.Enqueue(ws::Operation::GetCustomerInfo, Records({}));
  page.m_strTokenSerial = L"COPIED0000000001";
  // Counts earlier log lines first, so only this run's failure is compared.
  const int logged = CountInLog("C_GetTokenInfo failed. rv= 0x");
  world.bed.InjectFailure({.call = "C_GetTokenInfo", .code = CKR_DEVICE_ERROR});
  const PageRun run = RunPage(0, [&] {
    // The update stays enabled even though the token's serial could not be read.
    EXPECT_TRUE(page.IsItemEnabled(kUpdate));
    return IDCANCEL;
  });
  EXPECT_EQ(run.result, IDCANCEL);
  EXPECT_EQ(CountInLog("C_GetTokenInfo failed. rv= 0x"), logged + 1);
  const auto asked = world.service.requests(ws::Operation::GetCustomerInfo);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].fields->tokenInfo->tokenSn, L"COPIED0000000001");
  // Both certificates are still asked about; only the token serial falls back.
  EXPECT_EQ(asked[0].fields->customerInfo.size(), 2u);
}

TEST_F(ContactPageTest, ATokenWithoutCertificatesAsksNothingAndOffersNoUpdate) {
  token = world.bed.CreateToken({});
  Open();
  ASSERT_TRUE(WaitForToken());
  page.m_strWsUrl = dlg->m_strWsUrl;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    gui_test::PumpEvents();
    // No certificates: the list is empty and disabled, and so is the update button.
    EXPECT_EQ(page.GetItem<CComboBox>(kCertificate)->GetCount(), 0u);
    EXPECT_FALSE(page.IsItemEnabled(kCertificate));
    EXPECT_FALSE(page.IsItemEnabled(kUpdate));
    page.SetDlgItemText(kEmail, L"an@zel.vn");
    // Sending the update command anyway sends nothing, as the empty request lists below show.
    page.SendCommand(kUpdate);
    gui_test::PumpEvents();
    return IDCANCEL;
  });
  EXPECT_EQ(page.DoModal(), IDCANCEL);
  // Only the slot watcher is left running, so the page started no worker of its own.
  EXPECT_EQ(ui::RunningWorkerCount(), 1);
  EXPECT_TRUE(world.service.requests(ws::Operation::GetCustomerInfo).empty());
  EXPECT_TRUE(world.service.requests(ws::Operation::SetCustomerInfo).empty());
}

TEST_F(ContactPageTest, TheListAndUpdateWaitForTheRecords) {
  OpenWithTwoCertificates();
  world.service.Enqueue(ws::Operation::GetCustomerInfo, Records({Record(L"01AB", L"0912345678", L"held@zel.vn"),
                                                                 Record(L"0B02", L"0912345678", L"held@zel.vn")}));
  // Held answers wait for Release, so the page stays in its "records not yet here" state.
  world.service.Hold(ws::Operation::GetCustomerInfo);
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    EXPECT_FALSE(page.IsItemEnabled(kCertificate));
    EXPECT_FALSE(page.IsItemEnabled(kUpdate));
    page.SetDlgItemText(kEmail, L"typed@zel.vn");
    // Pressing update while the records are on their way sends nothing.
    page.SendCommand(kUpdate);
    world.service.Release(ws::Operation::GetCustomerInfo);
    Settle();
    EXPECT_TRUE(page.IsItemEnabled(kCertificate));
    EXPECT_TRUE(page.IsItemEnabled(kUpdate));
    // The arriving record replaces the email typed while the answer was held.
    EXPECT_EQ(page.GetDlgItemText(kEmail), L"held@zel.vn");
    return IDCANCEL;
  });
  EXPECT_EQ(page.DoModal(), IDCANCEL);
  EXPECT_TRUE(world.service.requests(ws::Operation::SetCustomerInfo).empty());
}

TEST_F(ContactPageTest, AnswersWithoutTheirRecordShowNothingAndKeepThePage) {
  OpenWithTwoCertificates();
  world.service.Enqueue(ws::Operation::GetCustomerInfo, testsvc::Answer::WithoutReturn());
  world.service.Enqueue(ws::Operation::SetCustomerInfo, testsvc::Answer::WithoutReturn());
  const PageRun run = RunPage(0, [&] {
    // The page's own records stand in for the service's.
    EXPECT_TRUE(page.IsItemEnabled(kCertificate));
    EXPECT_TRUE(page.IsItemEnabled(kUpdate));
    ChooseSerial(L"0B02");
    Update(L"", L"binh@zel.vn");
    // An answer without its record neither closes the page nor shows a message; the page's own
    // records are used instead.
    EXPECT_TRUE(page.GetWindow()->IsShown());
    EXPECT_TRUE(page.IsItemEnabled(kUpdate));
    return IDCANCEL;
  });
  EXPECT_EQ(run.result, IDCANCEL);
  // Only the page itself was seen: neither answer shows a message box.
  EXPECT_EQ(run.seen.size(), 1u);
  ws::CustomerInfo expected = Record(L"0B02", L"", L"binh@zel.vn");
  expected.thumbprint = Thumbprint(second);
  EXPECT_EQ(LastSent(ws::Operation::SetCustomerInfo), std::vector<ws::CustomerInfo>{expected});
}

TEST_F(ContactPageTest, AFailedOrRefusedUpdateKeepsThePageAndItsRecords) {
  OpenWithTwoCertificates();
  world.service.Enqueue(ws::Operation::GetCustomerInfo, Records({Record(L"01AB", L"0912345678", L"an@zel.vn"),
                                                                 Record(L"0B02", L"0933333333", L"binh@zel.vn")}));
  // The three updates below meet these answers in turn: dropped, refused, accepted.
  world.service.Enqueue(ws::Operation::SetCustomerInfo, testsvc::Answer::Drop());
  world.service.Enqueue(ws::Operation::SetCustomerInfo, testsvc::Answer::Refused(3, L"Từ chối"));
  world.service.Enqueue(ws::Operation::SetCustomerInfo, testsvc::Answer::Accepted());
  const int logged = CountInLog("Error communication with WS. ErrorCode = ");
  // Three boxes are answered: the drop's message, the refusal, and the success message that ends
  // the page.
  const PageRun run = RunPage(3, [&] {
    ChooseSerial(L"01AB");
    Update(L"0911111111", L"an2@zel.vn");
    EXPECT_TRUE(page.GetWindow()->IsShown());
    // After the dropped update the page stays open and keeps the typed values.
    EXPECT_EQ(page.GetDlgItemText(kEmail), L"an2@zel.vn");
    ChooseSerial(L"0B02");
    // The records from the service are kept through the failed update, so 0B02 shows its own
    // phone.
    EXPECT_EQ(page.GetDlgItemText(kPhone), L"0933333333");
    Update(L"0922222222", L"binh2@zel.vn");
    EXPECT_TRUE(page.GetWindow()->IsShown());
    // The refused request held only 0B02's record with the new data, not 01AB's.
    EXPECT_EQ(LastSent(ws::Operation::SetCustomerInfo),
              std::vector<ws::CustomerInfo>{Record(L"0B02", L"0922222222", L"binh2@zel.vn")});
    Update(L"0922222222", L"binh3@zel.vn");
    return kLeaveAsEnded;
  });
  EXPECT_EQ(run.result, IDOK);
  // Only the dropped call is logged as a communication error; the refusal is not.
  EXPECT_EQ(CountInLog("Error communication with WS. ErrorCode = "), logged + 1);
  ASSERT_EQ(run.seen.size(), 4u);
  EXPECT_EQ(run.seen[1].text, LangText(L"305="));
  EXPECT_EQ(run.seen[2].text, L"Từ chối");
  EXPECT_EQ(run.seen[3].text, LangText(L"224="));
  EXPECT_EQ(LastSent(ws::Operation::SetCustomerInfo),
            std::vector<ws::CustomerInfo>{Record(L"0B02", L"0922222222", L"binh3@zel.vn")});
}

// No records and no update answers: each case must be stopped by the page's checks before any
// request.
TEST_F(ContactPageTest, ContactDataThatFailTheChecksAreNotSent) {
  OpenWithTwoCertificates();
  world.service.Enqueue(ws::Operation::GetCustomerInfo, Records({}));
  const struct {
    const wchar_t* phone;
    const wchar_t* email;
    const wchar_t* refusal;
  } cases[] = {
      {L"0912345678", L"", L"185="},
      {L"0912345678", L"an zel@zel.vn", L"185="},
      {L"1234567", L"an@zel.vn", L"187="},
      {L"09123abc78", L"an@zel.vn", L"187="},
  };
  // One refusal box is answered per case, so every Update finds its box answered.
  const PageRun run = RunPage(std::size(cases), [&] {
    for (const auto& c : cases) Update(c.phone, c.email);
    return IDCANCEL;
  });
  // The page is followed by one refusal per case, in case order.
  ASSERT_EQ(run.seen.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(run.seen[i + 1].text, LangText(cases[i].refusal)) << i;
  }
  EXPECT_TRUE(world.service.requests(ws::Operation::SetCustomerInfo).empty());
}

// The ten subscriber rows as shown: "label: value", "(hidden)" for a hidden row whose label is empty,
// and "label: <time>" for a validity in UTC+7.
std::vector<std::wstring> ShownRows(CCusInfo& page) {
  // Labels and edits pair up by index, one pair per row, in display order.
  static constexpr int kLabels[] = {1105, 1107, 1109, 1111, 1113, 1115, 1117, 1120, 1122, 1124};
  static constexpr int kEdits[] = {1132, 1134, 1137, 1139, 1142, 1144, 1147, 1150, 1153, 1156};
  std::vector<std::wstring> rows;
  for (std::size_t row = 0; row < std::size(kLabels); ++row) {
    const std::wstring label = page.GetDlgItemText(kLabels[row]);
    if (!page.IsItemVisible(kEdits[row])) {
      // A hidden row that still has a label is marked, so a stray label shows up in the
      // comparison.
      rows.push_back(label.empty() ? L"(hidden)" : label + L" (hidden, labelled)");
      continue;
    }
    std::wstring value = page.GetDlgItemText(kEdits[row]);
    // Validity values end in "+07:00" and depend on the certificate's dates, so they are compared
    // only as "<time>".
    if (value.ends_with(L"+07:00")) value = L"<time>";
    rows.push_back(label + L": " + value);
  }
  return rows;
}

// The row as "label: value". With no records, most values are empty.
std::wstring Shown(const wchar_t* key, const std::wstring& value = L"") { return LangText(key) + L": " + value; }

TEST_F(ContactPageTest, TheNoteAndTheRowsFollowTheCustomerType) {
  OpenWithTwoCertificates();
  const std::wstring cn = L"Nguyen Van An";
  const std::wstring o = L"ZEL Demo";
  const std::wstring time = L"<time>";
  const std::wstring hidden = L"(hidden)";
  const struct {
    const wchar_t* certType;
    std::wstring note;
    std::vector<std::wstring> rows;
  } cases[] = {
      {L"PERSONAL",
       LangFormat(lang_format::kContactNotePersonal, cn),
       {Shown(L"326=", cn), Shown(L"330="), Shown(L"195="), Shown(L"221="), Shown(L"247=", time),
        Shown(L"248=", time), hidden, hidden, hidden, hidden}},
      {L"ENTERPRISE",
       LangFormat(lang_format::kContactNoteOrganisation, o),
       {Shown(L"327=", cn), Shown(L"328=", o), Shown(L"329="), Shown(L"332="), Shown(L"195="), Shown(L"221="),
        Shown(L"247=", time), Shown(L"248=", time), hidden, hidden}},
      {L"STAFF",
       LangFormat(lang_format::kContactNoteOrganisation, o),
       {Shown(L"326=", cn), Shown(L"330="), Shown(L"195="), Shown(L"221="), Shown(L"247=", time),
        Shown(L"248=", time), Shown(L"246="), Shown(L"329="), Shown(L"328=", o), Shown(L"332=")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.certType));
    ws::CertificateInfo info;
    info.thumbprint = Thumbprint(first);
    info.certType = c.certType;
    // The type is matched by thumbprint, so only the first certificate gets a certType; the second
    // falls to ENTERPRISE.
    page.m_certificateInfos = {info};
    world.service.Enqueue(ws::Operation::GetCustomerInfo, Records({}));
    // No message is expected, so no box is answered; the run's result is not needed.
    RunPage(0, [&] {
      // The other certificate first (an organisation without a record): the chosen one is laid out anew.
      ChooseSerial(L"0B02");
      EXPECT_EQ(page.m_nCustomerType, ENTERPRISE);
      ChooseSerial(L"01AB");
      EXPECT_EQ(page.GetDlgItemText(kNote), c.note);
      EXPECT_EQ(ShownRows(page), c.rows);
      return IDCANCEL;
    });
  }
}

TEST_F(ContactPageTest, TheDemoServiceHoldsAndTakesTheDemoCertificatesContactData) {
  token = world.bed.CreateToken({});
  world.bed.AddKeyPair(token, {.subject = {{"O", "ZEL Demo"}, {"CN", "Nguyen Van An"}},
                               .certificateSerialHex = "5A11D0", .containerName = "zel-demo-key"});
  Open();
  ASSERT_TRUE(WaitForToken());
  // The scenario file supplies the demo certificate's record to the loopback service.
  world.service.LoadFile(std::filesystem::path(KW_SOURCE_DIR) / "testbed/demo/demo_scenario.json");
  page.m_strWsUrl = dlg->m_strWsUrl;
  const PageRun run = RunPage(1, [&] {
    // With the token's only certificate, its record is shown without a choice being made.
    EXPECT_EQ(page.GetDlgItemText(kPhone), L"0912345678");
    EXPECT_EQ(page.GetDlgItemText(kEmail), L"an.nguyen@demo.example");
    Update(L"0912345678", L"an@demo.example");
    return kLeaveAsEnded;
  });
  EXPECT_EQ(run.result, IDOK);
  const auto sent = LastSent(ws::Operation::SetCustomerInfo);
  // The single demo record is sent with the new email.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].email, L"an@demo.example");
}

// The synchronisation's prompt: getTokenInfo asks for the contact data.
TEST_F(ContactPageTest, TheRequiredContactPromptStartsEmptyAndEndsOnlyWithAcceptedData) {
  // The token is inserted only after the prompt's handler is registered, so the synchronisation
  // that opens the prompt runs then.
  token = world.bed.CreateToken({.inserted = false});
  world.bed.AddKeyPair(token, {.subject = {{"CN", "Holder"}}, .containerName = "holder"});
  ws::TokenWsResponse answer;
  // requireCustomerInfo makes the synchronisation open the contact prompt.
  answer.requireCustomerInfo = true;
  answer.tokenInfo.emplace();
  world.service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(answer));
  world.service.SetDefault(ws::Operation::GetCustomerInfo,
                           Records({Record(L"0A1B2C", L"0912345678", L"held@zel.vn")}));
  world.service.SetDefault(ws::Operation::SetCustomerInfo, testsvc::Answer::Accepted());
  Open();
  CCusInfo& prompt = dlg->m_cusInfo;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetName(), "dialog145");
    // The update button is enabled once the records have arrived. The fields still start empty
    // although the service holds a record.
    EXPECT_TRUE(PumpUntil([&] { return prompt.IsItemEnabled(kUpdate); }));
    EXPECT_EQ(prompt.GetDlgItemText(kPhone), L"");
    EXPECT_EQ(prompt.GetDlgItemText(kEmail), L"");
    EXPECT_EQ(wxWindow::FindFocus(), prompt.GetDlgItem(kPhone));
    // Return with empty fields neither ends the prompt nor shows a box: only two dialogs are seen
    // in all.
    gui_test::PressKey(prompt.GetDlgItem(kPhone), WXK_RETURN);
    gui_test::PumpEvents();
    EXPECT_TRUE(dialog.IsModal());
    // Blanks in the phone are removed before sending, and the "+" is kept.
    prompt.SetDlgItemText(kPhone, L"+84 912 345 678");
    prompt.SetDlgItemText(kEmail, L"holder@zel.vn");
    prompt.SendCommand(kUpdate);
    EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }));
    return kLeaveAsEnded;
  });
  answerer.Answer(IDOK);  // "224="
  world.bed.Insert(token.serial);
  ASSERT_TRUE(WaitForToken());
  // Waits until the prompt's handler and the success box's IDOK have both been used.
  ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 0; }));
  EXPECT_EQ(answerer.Seen().size(), 2u);  // accepted: the prompt is not shown again
  const auto sent = LastSent(ws::Operation::SetCustomerInfo);
  ASSERT_EQ(sent.size(), 1u);
  // "+84 912 345 678" becomes "+84912345678".
  EXPECT_EQ(sent[0].phone, L"+84912345678");
  EXPECT_EQ(sent[0].email, L"holder@zel.vn");
}

}  // namespace
