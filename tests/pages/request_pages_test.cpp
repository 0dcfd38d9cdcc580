// The renewal and subscriber-change pages on the test-bed token against the loopback service: the
// requestCertificate they send, the change detector, the profile mapping and what each answer does.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/event.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/lang_text.h"
#include "pages/page_frame.h"
#include "pages/renewal/renew.h"
#include "pages/subscriber/req_change_info.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "testbed/service/loopback_service.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/support/build_values.h"
#include "tests/token/token_layer_test.h"
#include "token/cert_names.h"
#include "ui/combo_box.h"
#include "ui/worker_threads.h"
#include "ws/service_context.h"

namespace {

using gui_test::kLeaveAsEnded;
using gui_test::ModalAnswerer;

// Attribute name for the identity numbers in the test subjects; the staff certificate carries two
// entries under it, the person's number and the organisation's.
constexpr const char* kUid = "UID";
// Given both to the loopback service's options and to the environment's "ServiceNamespace", so the
// pages' calls and the service use the same namespace.
constexpr char kNamespace[] = "http://tokenws.test.zel/";
// The expected subject strings show every UID entry under this dotted key rather than under "UID".
const std::wstring kUidKey = L"0.9.2342.19200300.100.1.1=";

// The change page's controls.
constexpr int kChangeCertificate = 2029;
constexpr int kChangeGenCsr = 2030;
constexpr int kChangeCancel = 2031;
constexpr int kProvince = 1089;
constexpr int kPersonKind = 1236;
constexpr int kOrgKind = 1239;
constexpr int kNewKeyPair = 1186;
constexpr int kChangeBackupKey = 1201;
// The nine subscriber row edits, indexed by row. What a row holds follows the customer type. In
// the cases below, row 2 is the e-mail for a person but OU for an organisation, row 5 is the staff
// title, row 4 the locality and row 8 the staff organisation's number.
constexpr std::array<int, kSubscriberRowCount> kRowEdits = {1158, 1224, 1199, 1188, 1033, 1161, 1195, 1174, 1206};
// The renewal page's.
constexpr int kRenewCertificate = 1020;
constexpr int kProfile = 1007;
constexpr int kRenewBackupKey = 1196;
constexpr int kRenewGenCsr = 1038;

// The fixture builds a token with either the demo's single certificate or three certificates
// (personal, enterprise, staff). Both pages are pointed at the shared loopback service and given
// one set of profiles. The page objects persist across the DoModal runs within a test.
class RequestPagesTest : public TokenLayerTest {
 protected:
  // The order matters. The service is reset and the environment is written before any page calls
  // out, and the key pairs are added before the session is opened so that the session lists them.
  void SetUp() override {
    service.Reset();
    environment.Set("ServiceNamespace", kNamespace);
    // The loopback service's CA certificate is written as the bundle the client reads, so the
    // client accepts the service's TLS certificate.
    const auto caBundle = environment.dir() / "service-ca.pem";
    testing_support::WriteFile(caBundle, service.caCertificatePem());
    environment.Set("CaBundlePath", caBundle.string());

    token = bed.CreateToken();
    // demoToken is read here, so a subclass must set it in its constructor, as DemoRequestTest
    // does.
    if (demoToken) {
      // The demo's certificate, as its token maker writes it.
      demo = bed.AddKeyPair(token, {.subject = {{"C", "VN"}, {"L", "Ha Noi"}, {"O", "ZEL Demo"}, {"CN", "Nguyen Van An"},
                                                {kUid, "CMND:001089012345"}},
                                    .certificateSerialHex = "5A11D0", .containerName = "zel-demo-key"});
    } else {
      AddThreeCertificates();
    }
    LoadAndOpenSession();

    // The third field marks a profile for issue. The renewal tests expect a placeholder followed
    // only by the false ones: for a person that gives three entries, with P renew B (id 14) at
    // index 2; for staff, S renew (id 31) at index 1.
    auto ca = std::make_shared<ws::CertificationProfiles>();
    ca->caName = L"Demo CA";
    ca->personalProfile = ws::ProfileGroup{{{11, L"P new", true},
                                            {12, L"P renew A", false},
                                            {13, L"P new 2", true},
                                            {14, L"P renew B", false}}};
    ca->enterpriseProfile = ws::ProfileGroup{{{21, L"E new", true}}};
    ca->staffProfile = ws::ProfileGroup{{{31, L"S renew", false}}};
    defaultCa = ca;

    // Both pages share the endpoint and the profiles. Only the change page takes provinces, which
    // fill its province combo.
    change.m_strWsUrl = renew.m_strWsUrl = service.endpoint();
    change.m_pCaProfiles = renew.m_pCaProfiles = defaultCa;
    change.m_provinces = {L"Hue", L"Ha Noi"};
  }

  // A personal, an enterprise and a staff certificate (serials 008A01, 0B02, 009A0F).
  void AddThreeCertificates() {
    // Serials are given without the DER sign octet. "8A01" and "9A0F" have the high bit set, so
    // their INTEGER gains a leading 00 and the pages list 008A01 and 009A0F. "0B02" is listed as
    // it stands.
    personal = bed.AddKeyPair(token, {.subject = {{"C", "VN"}, {"ST", "Ha Noi"}, {"L", "Q1"}, {"CN", "Nguyen Van An"},
                                                  {kUid, "CMND:0123"}, {"emailAddress", "an@example.vn"},
                                                  {"telephoneNumber", "0903 111"}},
                                      .certificateSerialHex = "8A01", .containerName = "kw-p", .keyBits = 1024});
    enterprise = bed.AddKeyPair(token, {.subject = {{"C", "VN"}, {"ST", "Hue"}, {"O", "Cong ty A, B"},
                                                    {"OU", "Phong 1"}, {"CN", "Cong ty A"}, {kUid, "MDV:0101"}},
                                        .certificateSerialHex = "0B02", .containerName = "kw-e", .keyBits = 1024});
    // Two UID entries: "CMND:0456" is the person's and "MNS:777" the organisation's. The change
    // page later holds 777 as orgId, without its prefix.
    staff = bed.AddKeyPair(token, {.subject = {{"C", "VN"}, {"ST", "Hue"}, {"O", "Cong ty S"}, {"OU", "Ban 1"},
                                               {"title", "Truong phong"}, {"CN", "Tran B"}, {kUid, "CMND:0456"},
                                               {kUid, "MNS:777"}},
                                   .certificateSerialHex = "9A0F", .containerName = "kw-s", .keyBits = 1024});
  }

  // Every worker thread must end before the pages, token and fixture go away. A worker still
  // running past the limit fails the test.
  void TearDown() override { ASSERT_TRUE(ui::WaitForWorkers(gui_test::kConditionLimit)); }

  // One service for the whole test program (its keys take a while to make), reset for every test.
  static testsvc::LoopbackService& SharedService() {
    // A function-local static is built on first use and kept until the program exits. Each SetUp
    // calls Reset, so recorded requests and queued answers do not leak between tests.
    static testsvc::LoopbackService instance(testsvc::LoopbackService::Options{kNamespace});
    return instance;
  }

  // The certificate requests received, one per call.
  std::vector<ws::CertificateRequest> Sent() const {
    // Each recorded call must carry parsed fields, exactly one certificate request and this
    // token's serial. A call without fields is reported as a failure and left out.
    std::vector<ws::CertificateRequest> sent;
    for (const testsvc::RecordedRequest& request : service.requests(ws::Operation::RequestCertificate)) {
      EXPECT_TRUE(request.fields);
      if (!request.fields) continue;
      EXPECT_EQ(request.fields->certificateRequests.size(), 1u);
      EXPECT_EQ(request.fields->tokenInfo->tokenSn, Utf8ToWide(token.serial));
      sent.push_back(request.fields->certificateRequests.at(0));
    }
    return sent;
  }

  // The thumbprint is computed the way the pages compute it, from the certificate's DER, so the
  // expected request can be compared field by field.
  static std::wstring Thumbprint(const X509* certificate) {
    return Utf8ToWide(GetCertThumbprint(testpki::ToDer(certificate)));
  }

  // Picks an item of a combo as the user does.
  static void Choose(CDialog& page, int comboId, int index) {
    // SetSelection does not emit wxEVT_COMBOBOX, so the event is built and processed here to run
    // the page's selection handler. Pumping then lets any work that handler posted run.
    auto* combo = page.GetItem<CComboBox>(comboId);
    ASSERT_TRUE(combo);
    combo->SetSelection(index);
    wxCommandEvent event(wxEVT_COMBOBOX, comboId);
    event.SetEventObject(combo);
    event.SetInt(index);
    combo->GetEventHandler()->ProcessEvent(event);
    gui_test::PumpEvents();
  }
  // The certificate is matched on the text the combo shows. For this token that is the serial with
  // its sign octet, e.g. L"009A0F".
  static void ChooseCertificate(CDialog& page, int comboId, const std::wstring& serial) {
    auto* combo = page.GetItem<CComboBox>(comboId);
    ASSERT_TRUE(combo);
    for (int i = 0; i < static_cast<int>(combo->GetCount()); ++i) {
      if (combo->GetLBText(i) == serial) return Choose(page, comboId, i);
    }
    FAIL() << "no certificate " << WideToUtf8(serial);
  }
  // Checks or unchecks a box and sends its click.
  static void Check(CDialog& page, int id, bool checked) {
    // Setting the check state alone runs no handler; SendCommand delivers the click the page
    // reacts to.
    page.CheckDlgButton(id, checked ? BST_CHECKED : BST_UNCHECKED);
    page.SendCommand(id);
    gui_test::PumpEvents();
  }
  // Presses an enabled GenCSR; false when it is disabled.
  static bool PressIfEnabled(CDialog& page, int id) {
    // Nothing is pumped here. The caller waits for the request and its messages, normally through
    // SettleAndClose.
    if (!page.IsItemEnabled(id)) return false;
    page.SendCommand(id);
    return true;
  }
  // Waits until the page's request has ended and its messages have been answered; the dialog's end
  // code for the answerer.
  static int SettleAndClose(wxDialog& dialog) {
    // The wait has two steps. First it waits for the request's worker to end, then pumps for a
    // further 150 ms so the message posted back to the UI is shown and answered. A page still open
    // is ended with IDCANCEL; a page that ended itself is left alone with kLeaveAsEnded.
    gui_test::PumpUntil([] { return ui::RunningWorkerCount() == 0; });
    gui_test::PumpEvents(std::chrono::milliseconds(150));
    return dialog.IsModal() ? IDCANCEL : kLeaveAsEnded;
  }

  testsvc::LoopbackService& service = SharedService();
  bool demoToken = false;  // the demo's one certificate instead of the three
  tokenbed::Token token;
  tokenbed::KeyPairOnToken demo;
  tokenbed::KeyPairOnToken personal;
  tokenbed::KeyPairOnToken enterprise;
  tokenbed::KeyPairOnToken staff;
  std::shared_ptr<const ws::CertificationProfiles> defaultCa;
  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow};
  // These objects outlive each DoModal. The tests rely on state left by an earlier run, such as
  // the last case's request info or the certificate chosen before.
  CReqChangeInfo change;
  Renew renew;
};

// ---- The subscriber-change page

TEST_F(RequestPagesTest, AChangeSendsTheEditedFormForEachCustomerType) {
  // Worked subjects. The personal telephone "0903 222 333" is sent as 0903222333. The comma in O
  // is escaped as "\," so that it stays inside the value. The staff subject places the person's
  // UID after CN and the organisation's after OU.
  const struct {
    const char* name;
    std::wstring serial;
    const X509* certificate;
    std::map<int, std::wstring> edits;  // row index: text
    std::wstring subjectDn;
    std::wstring certType;
  } cases[] = {
      {"personal: the telephone without its blanks", L"008A01", personal.certificate.get(),
       {{2, L"an.new@example.vn"}, {3, L"0903 222 333"}},
       L"CN=Nguyen Van An, " + kUidKey + L"CMND:0123, telephoneNumber=0903222333, E=an.new@example.vn, L=Q1, "
       L"ST=Ha Noi, C=VN",
       L"PERSONAL"},
      {"enterprise: a comma inside O stays in its value", L"0B02", enterprise.certificate.get(),
       {{2, L"Phong 2"}},
       L"CN=Cong ty A, " + kUidKey + L"MDV:0101, O=Cong ty A\\, B, OU=Phong 2, ST=Hue, C=VN", L"ENTERPRISE"},
      {"staff: the person's and the organisation's numbers", L"009A0F", staff.certificate.get(),
       {{5, L"Pho phong"}},
       L"CN=Tran B, " + kUidKey + L"CMND:0456, O=Cong ty S, OU=Ban 1, " + kUidKey + L"MNS:777, T=Pho phong, ST=Hue, C=VN",
       L"STAFF"},
  };
  // Resetting per case means Sent() returns only this case's request.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.Reset();
    // Then() handles the first dialog, which is the page itself, and Answer() handles the next
    // one, which is the message after the request. That is why Seen() holds two entries and the
    // message is at index 1.
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& dialog) {
      ChooseCertificate(change, kChangeCertificate, c.serial);
      for (const auto& [row, text] : c.edits) change.SetDlgItemText(kRowEdits[row], text);
      EXPECT_TRUE(PressIfEnabled(change, kChangeGenCsr));
      return SettleAndClose(dialog);
    });
    answerer.Answer(IDOK);  // "278="
    EXPECT_EQ(change.DoModal(), IDOK);
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[1].text, LangText(L"278="));

    const std::vector<ws::CertificateRequest> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // Fields left unset must also be unset in the sent request, because the whole struct is
    // compared. A change request carries no profile id or backup flag, but it does carry caName.
    ws::CertificateRequest expected;
    expected.type = L"CHANGE_INFO";
    expected.subjectDn = c.subjectDn;
    expected.certType = c.certType;
    expected.oldSerialNumber = c.serial;
    expected.thumbprint = Thumbprint(c.certificate);
    expected.caName = L"Demo CA";
    EXPECT_EQ(sent[0], expected) << WideToUtf8(sent[0].subjectDn.value_or(L"(none)"));
    EXPECT_EQ(change.m_strCertType, c.certType);
    EXPECT_EQ(change.m_strSubjectDn, c.subjectDn);
  }
  // After the loop the page still holds the last case, staff. The organisation's number is stored
  // without its "MNS:" prefix, and corporationId stays empty.
  EXPECT_EQ(change.m_requestInfo.cn, L"Tran B");
  EXPECT_EQ(change.m_requestInfo.orgId, L"777");
  EXPECT_EQ(change.m_requestInfo.t, L"Pho phong");
  EXPECT_EQ(change.m_requestInfo.corporationId, L"");
}

// A value the request could not carry is refused at the form, before anything is sent: a missing
// required value with "241=", an e-mail the request's IA5String cannot hold with the form's e-mail
// message.
TEST_F(RequestPagesTest, AChangeTheRequestCannotCarryIsRefusedBeforeAnythingIsSent) {
  // The service is not reset per case. Sent() is checked once, after all four cases, and must be
  // empty.
  const struct {
    const char* name;
    std::wstring serial;
    std::function<void()> edit;
    const wchar_t* messageKey;
  } cases[] = {
      {"an identity number of blanks", L"008A01", [&] { change.SetDlgItemText(kRowEdits[1], L"   "); }, L"241="},
      {"no province", L"008A01", [&] {
         // SetCurSel sends no event, so the change detector is run directly. That lets clearing
         // the province enable GenCSR as an edit would.
         change.GetItem<CComboBox>(kProvince)->SetCurSel(-1);
         change.UpdateChangedState();
       }, L"241="},
      {"a staff member without the organisation's number", L"009A0F",
       [&] { change.SetDlgItemText(kRowEdits[8], L""); }, L"241="},
      {"an e-mail with a Vietnamese domain", L"008A01", [&] { change.SetDlgItemText(kRowEdits[2], L"an@ví-dụ.vn"); },
       L"185="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog&) {
      ChooseCertificate(change, kChangeCertificate, c.serial);
      c.edit();
      // Each edit makes the form differ from the loaded one, so GenCSR is enabled and pressing it
      // reaches the form's checks.
      EXPECT_TRUE(PressIfEnabled(change, kChangeGenCsr));
      gui_test::PumpEvents();
      EXPECT_TRUE(change.IsItemEnabled(kChangeGenCsr)) << "GenCSR is given back";
      return IDCANCEL;
    });
    // Only one answer is queued, since a refusal opens a single message and sends nothing. The
    // handler then cancels the page.
    answerer.Answer(IDOK);  // the refusal
    EXPECT_EQ(change.DoModal(), IDCANCEL);
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[1].text, LangText(c.messageKey));
  }
  EXPECT_TRUE(Sent().empty());
}

// GenCSR is enabled exactly when the form differs from what was loaded for the chosen certificate,
// or when New KeyPair is checked.
TEST_F(RequestPagesTest, GenCsrFollowsWhatDiffersFromTheLoadedForm) {
  {
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog&) {
      ChooseCertificate(change, kChangeCertificate, L"008A01");
      EXPECT_FALSE(change.IsItemEnabled(kChangeGenCsr));
      auto* email = change.GetItem<wxTextCtrl>(kRowEdits[2]);
      gui_test::FocusWindow(email);
      email->SetInsertionPointEnd();
      // Real key events go through the toolkit, so the page sees the edit's own text-change events
      // and not just a programmatic SetValue.
      wxUIActionSimulator().Char('x');
      gui_test::PumpEvents();
      EXPECT_EQ(change.GetDlgItemText(kRowEdits[2]), L"an@example.vnx");
      EXPECT_TRUE(change.IsItemEnabled(kChangeGenCsr)) << "one character typed";
      // Backspace restores the loaded text, and with it the disabled state. This shows the
      // detector compares against the loaded values rather than counting edits.
      wxUIActionSimulator().Char(WXK_BACK);
      gui_test::PumpEvents();
      EXPECT_EQ(change.GetDlgItemText(kRowEdits[2]), L"an@example.vn");
      EXPECT_FALSE(change.IsItemEnabled(kChangeGenCsr)) << "the text is the loaded one again";

      // New KeyPair fills the form again from the certificate and counts as a change by itself.
      change.SetDlgItemText(kRowEdits[2], L"typed@example.vn");
      // Checking New KeyPair reloads the rows from the certificate, discarding the typed e-mail,
      // and still enables GenCSR. The backup key box is shown only while it is checked.
      Check(change, kNewKeyPair, true);
      EXPECT_EQ(change.GetDlgItemText(kRowEdits[2]), L"an@example.vn");
      EXPECT_TRUE(change.IsItemVisible(kChangeBackupKey));
      EXPECT_TRUE(change.IsItemEnabled(kChangeGenCsr));
      Check(change, kNewKeyPair, false);
      EXPECT_FALSE(change.IsItemVisible(kChangeBackupKey));
      EXPECT_FALSE(change.IsItemEnabled(kChangeGenCsr));

      // An organisation with no identity kind at all cannot be sent, whatever is typed.
      ChooseCertificate(change, kChangeCertificate, L"0B02");
      // Index 0 of the organisation's kind leaves the form unsendable even with an edited row.
      // Index 2 makes it sendable and gives row 4 the required label.
      Choose(change, kOrgKind, 0);
      change.SetDlgItemText(kRowEdits[2], L"Phong 9");
      EXPECT_FALSE(change.IsItemEnabled(kChangeGenCsr));
      Choose(change, kOrgKind, 2);
      EXPECT_TRUE(change.IsItemEnabled(kChangeGenCsr));
      EXPECT_EQ(change.GetDlgItemText(1141), pages::RequiredLabel(L"333=")) << "row 4 relabelled";

      // A staff member needs both kinds.
      ChooseCertificate(change, kChangeCertificate, L"009A0F");
      change.SetDlgItemText(kRowEdits[5], L"Pho phong");
      EXPECT_TRUE(change.IsItemEnabled(kChangeGenCsr));
      // A staff form needs a kind for both the person and the organisation; clearing either one
      // disables GenCSR.
      Choose(change, kPersonKind, 0);
      EXPECT_FALSE(change.IsItemEnabled(kChangeGenCsr));
      Choose(change, kPersonKind, 3);
      EXPECT_EQ(change.GetDlgItemText(1192), pages::RequiredLabel(L"334=")) << "row 2 relabelled";
      Choose(change, kOrgKind, 0);
      EXPECT_FALSE(change.IsItemEnabled(kChangeGenCsr));
      return IDCANCEL;
    });
    EXPECT_EQ(change.DoModal(), IDCANCEL);
  }

  // Enter with nothing changed closes the page.
  ModalAnswerer enter;
  enter.Then([&](wxDialog& dialog) {
    gui_test::PressKey(change.GetDlgItem(kRowEdits[0]), WXK_RETURN);
    gui_test::PumpEvents();
    return dialog.IsModal() ? IDOK : kLeaveAsEnded;
  });
  EXPECT_EQ(change.DoModal(), IDCANCEL);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(RequestPagesTest, APasteAddsNoAttributeToTheSubject) {
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    ChooseCertificate(change, kChangeCertificate, L"008A01");
    // If the clipboard cannot be opened, nothing is pasted, the row keeps "Q1" and the expectation
    // below fails.
    if (wxTheClipboard->Open()) {
      wxTheClipboard->SetData(new wxTextDataObject("Q1, O=\"Evil\"+OU=x"));
      wxTheClipboard->Close();
    }
    wxWindow* locality = change.GetDlgItem(kRowEdits[4]);
    gui_test::FocusWindow(locality);
    gui_test::PressKey(locality, 'V', wxMOD_CONTROL);  // over the selected text
    gui_test::PumpEvents();
    // The equals signs, quotes and "+" of the pasted text are dropped. The comma stays, and the
    // result holds only the pasted text, so the earlier "Q1" was replaced.
    EXPECT_EQ(change.GetDlgItemText(kRowEdits[4]), L"Q1, OEvilOUx");
    EXPECT_TRUE(PressIfEnabled(change, kChangeGenCsr));
    return SettleAndClose(dialog);
  });
  answerer.Answer(IDOK);
  EXPECT_EQ(change.DoModal(), IDOK);
  const std::vector<ws::CertificateRequest> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  // The remaining comma is escaped inside L, so the subject gains no O or OU. The loaded telephone
  // "0903 111" is also sent without its blank.
  EXPECT_EQ(sent[0].subjectDn, L"CN=Nguyen Van An, " + kUidKey +
                                   L"CMND:0123, telephoneNumber=0903111, E=an@example.vn, L=Q1\\, OEvilOUx, ST=Ha Noi, C=VN");
}

// ---- The renewal page

TEST_F(RequestPagesTest, ARenewalSendsTheProfileChosenAmongThoseNotForIssue) {
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    auto* certificates = renew.GetItem<CComboBox>(kRenewCertificate);
    std::vector<std::wstring> serials;
    for (int i = 0; i < static_cast<int>(certificates->GetCount()); ++i) serials.push_back(certificates->GetLBText(i));
    // Every listed serial is collected so the sign octet of 9A0F can be checked.
    EXPECT_NE(std::ranges::find(serials, L"009A0F"), serials.end()) << "the leading zero octet is listed";

    ChooseCertificate(renew, kRenewCertificate, L"008A01");
    auto* profiles = renew.GetItem<CComboBox>(kProfile);
    // The three entries are the placeholder and the personal profiles not marked for issue, P
    // renew A and P renew B.
    EXPECT_EQ(profiles->GetCount(), 3u);
    EXPECT_EQ(profiles->GetLBText(2), L"P renew B");
    // Pressing with the placeholder selected shows "308=" and sends nothing. The first queued
    // answer closes that message.
    EXPECT_TRUE(PressIfEnabled(renew, kRenewGenCsr));  // the placeholder: "308="
    gui_test::PumpEvents();
    // Index 2 is P renew B, so the request carries profile id 14, while the page stores 1 as its
    // index among the renewal profiles.
    Choose(renew, kProfile, 2);
    Check(renew, kNewKeyPair, true);
    Check(renew, kRenewBackupKey, true);
    // Unchecking New KeyPair hides Backup Key but leaves m_bBackupKey set. The request still sends
    // backupKeyEnabled false.
    Check(renew, kNewKeyPair, false);
    EXPECT_FALSE(renew.IsItemVisible(kRenewBackupKey));
    EXPECT_TRUE(PressIfEnabled(renew, kRenewGenCsr));
    return SettleAndClose(dialog);
  });
  answerer.Answer(IDOK);  // "308="
  answerer.Answer(IDOK);  // "270="
  EXPECT_EQ(renew.DoModal(), IDOK);
  ASSERT_EQ(answerer.Seen().size(), 3u);
  EXPECT_EQ(answerer.Seen()[1].text, LangText(L"308="));
  EXPECT_EQ(answerer.Seen()[2].text, LangText(L"270="));

  const std::vector<ws::CertificateRequest> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  ws::CertificateRequest expected;
  expected.type = L"RENEWAL";
  // The renewal sends the certificate's own subject in the reverse of its entry order (C, ST, L,
  // CN, UID, e-mail, telephone becomes telephone to C), with the telephone's blank kept. Unlike a
  // change, it carries no caName.
  expected.subjectDn = L"telephoneNumber=0903 111, E=an@example.vn, " + kUidKey +
                       L"CMND:0123, CN=Nguyen Van An, L=Q1, ST=Ha Noi, C=VN";
  expected.certType = L"PERSONAL";
  expected.oldSerialNumber = L"008A01";
  expected.thumbprint = Thumbprint(personal.certificate.get());
  expected.certificationProfileId = 14;
  expected.backupKeyEnabled = false;  // the Backup Key of a key that is not made
  EXPECT_EQ(sent[0], expected) << WideToUtf8(sent[0].subjectDn.value_or(L"(none)"));
  EXPECT_EQ(renew.m_nProfileIndex, 1);
  EXPECT_TRUE(renew.m_bBackupKey);
  EXPECT_FALSE(renew.m_bNewKeyPair);
}

TEST_F(RequestPagesTest, ARenewalAfterARefusalSendsTheSameSubjectAndTheNextRunOpensOnTheSameCertificate) {
  // Only the first call is refused. The second gets the service's default answer, which the test
  // expects to be accepted with "270=".
  service.Enqueue(ws::Operation::RequestCertificate, testsvc::Answer::Refused(9, L"Đã có yêu cầu"));
  {
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& dialog) {
      ChooseCertificate(renew, kRenewCertificate, L"009A0F");
      // For a staff certificate, index 1 is S renew, the only staff profile not for issue, id 31.
      Choose(renew, kProfile, 1);
      EXPECT_TRUE(PressIfEnabled(renew, kRenewGenCsr));
      // The returned code is dropped. After a refusal the page must stay open, so the same subject
      // can be sent again.
      SettleAndClose(dialog);
      EXPECT_TRUE(dialog.IsModal());
      EXPECT_TRUE(PressIfEnabled(renew, kRenewGenCsr));
      return SettleAndClose(dialog);
    });
    answerer.Answer(IDOK);  // the refusal
    answerer.Answer(IDOK);  // "270="
    EXPECT_EQ(renew.DoModal(), IDOK);
    ASSERT_EQ(answerer.Seen().size(), 3u);
    EXPECT_EQ(answerer.Seen()[1].text, L"Đã có yêu cầu");
    const std::vector<ws::CertificateRequest> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].subjectDn, sent[1].subjectDn);
    EXPECT_EQ(sent[1].certificationProfileId, 31);
    EXPECT_EQ(sent[1].certType, L"STAFF");
  }

  // A new DoModal on the same object opens on the certificate chosen before, but resets the
  // profile combo to its placeholder.
  ModalAnswerer reopened;
  reopened.Then([&](wxDialog&) {
    auto* certificates = renew.GetItem<CComboBox>(kRenewCertificate);
    EXPECT_EQ(certificates->GetLBText(certificates->GetCurSel()), L"009A0F");
    EXPECT_EQ(renew.GetItem<CComboBox>(kProfile)->GetCurSel(), 0);
    return IDCANCEL;
  });
  EXPECT_EQ(renew.DoModal(), IDCANCEL);
}

// ---- Both pages

TEST_F(RequestPagesTest, EachAnswerEndsTheRequestItsWay) {
  // Each page supplies a sendable request and the message keys it shows when the connection drops
  // and when the request is accepted.
  struct PageCase {
    const char* name;
    CPopupDialog* page;
    std::function<void()> prepare;  // a request that can be sent
    int genCsr;
    const wchar_t* transportKey;
    const wchar_t* acceptedKey;
  };
  const PageCase pages[] = {
      {"change", &change, [&] {
         ChooseCertificate(change, kChangeCertificate, L"008A01");
         change.SetDlgItemText(kRowEdits[4], L"Q2");
       }, kChangeGenCsr, L"279=", L"278="},
      {"renewal", &renew, [&] {
         ChooseCertificate(renew, kRenewCertificate, L"008A01");
         Choose(renew, kProfile, 1);
       }, kRenewGenCsr, L"276=", L"270="},
  };
  // For each answer: whether a message follows, what it says and how DoModal ends. Only an
  // accepted request ends the page with IDOK.
  const struct {
    const char* name;
    testsvc::Answer answer;
    bool message;
    std::function<std::wstring(const PageCase&)> text;
    int endCode;
  } answers[] = {
      {"dropped", testsvc::Answer::Drop(), true, [](const PageCase& p) { return LangText(p.transportKey); }, IDCANCEL},
      {"no return", testsvc::Answer::WithoutReturn(), false, nullptr, IDCANCEL},
      {"refused", testsvc::Answer::Refused(4, L"Từ chối"), true, [](const PageCase&) { return std::wstring(L"Từ chối"); },
       IDCANCEL},
      {"accepted", testsvc::Answer::Accepted(), true, [](const PageCase& p) { return LangText(p.acceptedKey); }, IDOK},
  };
  for (const PageCase& p : pages) {
    for (const auto& a : answers) {
      SCOPED_TRACE(std::string(p.name) + ", " + a.name);
      // One answer is queued per run, so every run's single call gets the answer in its row.
      service.Enqueue(ws::Operation::RequestCertificate, a.answer);
      ModalAnswerer answerer;
      answerer.Then([&](wxDialog& dialog) {
        p.prepare();
        EXPECT_TRUE(PressIfEnabled(*p.page, p.genCsr));
        const int code = SettleAndClose(dialog);
        // GenCSR is checked only while the page is still open. After an acceptance the page has
        // ended itself and SettleAndClose returns kLeaveAsEnded.
        if (code != kLeaveAsEnded) {
          EXPECT_TRUE(p.page->IsItemEnabled(p.genCsr)) << "GenCSR given back";
        }
        return code;
      });
      // An answer without a return shows no message, so nothing is queued for it. Seen() then
      // holds only the page.
      if (a.message) answerer.Answer(IDOK);
      EXPECT_EQ(p.page->DoModal(), a.endCode);
      ASSERT_EQ(answerer.Seen().size(), a.message ? 2u : 1u);
      if (a.message) {
        EXPECT_EQ(answerer.Seen()[1].text, a.text(p));
      }
    }
  }
  // The service is not reset between runs: two pages times four answers gives eight calls, one per
  // run.
  EXPECT_EQ(service.requests(ws::Operation::RequestCertificate).size(), 8u);
}

TEST_F(RequestPagesTest, EnterWhileARequestRunsSendsNothingMoreAndThePageStaysAsItWas) {
  // The call runs until the test has looked at the page, then its connection drops.
  service.Enqueue(ws::Operation::RequestCertificate, testsvc::Answer::Drop());
  // Holding the call keeps its worker running while the page is inspected. After Release, the
  // queued Drop makes the call fail.
  service.Hold(ws::Operation::RequestCertificate);
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    ChooseCertificate(change, kChangeCertificate, L"008A01");
    change.SetDlgItemText(kRowEdits[4], L"Q2");
    gui_test::PressKey(change.GetDlgItem(kRowEdits[4]), WXK_RETURN);
    // Enter in a row edit starts the request like GenCSR does. Exactly one worker must be running
    // before the controls are checked.
    EXPECT_TRUE(gui_test::PumpUntil([] { return ui::RunningWorkerCount() == 1; }));
    for (int id : {kChangeCertificate, kRowEdits[0], kProvince, kNewKeyPair, kChangeGenCsr, kChangeCancel}) {
      EXPECT_FALSE(change.IsItemEnabled(id)) << id;
    }
    // The handlers are called directly, bypassing the disabled buttons. The single recorded call
    // at the end shows that neither started a second request.
    change.OnOK();  // Enter again, though GenCSR is disabled
    change.OnBnClickedGencsr();
    service.Release(ws::Operation::RequestCertificate);
    // After the drop, the page shows "279=", gives back its controls and stays open, so it is
    // cancelled.
    const int code = SettleAndClose(dialog);
    EXPECT_TRUE(change.IsItemEnabled(kChangeCertificate));
    EXPECT_TRUE(change.IsItemEnabled(kChangeCancel));
    EXPECT_TRUE(change.IsItemEnabled(kChangeGenCsr));
    return code;
  });
  answerer.Answer(IDOK);  // "279=" once the call has failed
  EXPECT_EQ(change.DoModal(), IDCANCEL);
  ASSERT_EQ(answerer.Seen().size(), 2u);
  EXPECT_EQ(answerer.Seen()[1].text, LangText(L"279="));
  EXPECT_EQ(service.requests(ws::Operation::RequestCertificate).size(), 1u);
}

// The token's removal closes the page while its request runs (the main window cancels it); the answer
// that comes later finds no page and shows nothing.
TEST_F(RequestPagesTest, ThePageClosedDuringARequestHearsNothingOfItsAnswer) {
  service.Enqueue(ws::Operation::RequestCertificate, testsvc::Answer::Drop());
  service.Hold(ws::Operation::RequestCertificate);
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    ChooseCertificate(renew, kRenewCertificate, L"008A01");
    Choose(renew, kProfile, 1);
    EXPECT_TRUE(PressIfEnabled(renew, kRenewGenCsr));
    EXPECT_TRUE(gui_test::PumpUntil([] { return ui::RunningWorkerCount() == 1; }));
    // Cancelling while the call is held ends the page itself, so the answerer leaves it alone.
    renew.OnBnClickedCancel();
    return kLeaveAsEnded;
  });
  EXPECT_EQ(renew.DoModal(), IDCANCEL);
  // The call is released only after DoModal has returned. Its failure comes back to a page that
  // has gone, and must open nothing.
  service.Release(ws::Operation::RequestCertificate);
  EXPECT_TRUE(gui_test::PumpUntil([] { return ui::RunningWorkerCount() == 0; }))
      << "the request's worker did not end";
  gui_test::PumpEvents(std::chrono::milliseconds(150));
  EXPECT_EQ(answerer.Seen().size(), 1u);  // no "276=" over a page that has gone
  EXPECT_EQ(service.requests(ws::Operation::RequestCertificate).size(), 1u);
}

// ---- The demo

class DemoRequestTest : public RequestPagesTest {
 protected:
  // Set in the constructor because SetUp reads demoToken to decide which certificates the token
  // gets.
  DemoRequestTest() { demoToken = true; }
};

// What scripts/run shows: the renewal lists the demo CA's profile not for issue and is accepted; the
// change of the e-mail is accepted.
TEST_F(DemoRequestTest, TheDemoRenewsTheDemoCertificateAndChangesItsEmail) {
  // The scenario file supplies the service's answers for this test, including the profiles and
  // provinces read below.
  service.LoadFile(std::filesystem::path(KW_SOURCE_DIR) / "testbed/demo/demo_scenario.json");
  ws::ServiceContext context(service.endpoint(), Utf8ToWide(token.serial));
  // The profiles are fetched through a real service call, and the first CA's group replaces the
  // fixture's profiles on both pages.
  const ws::CallResult profiles = context.Call(ws::Operation::GetCertificationProfilesAndCAs, {});
  ASSERT_TRUE(profiles.accepted() && profiles.response->certificationProfilesAndCAs);
  const ws::CertificationProfilesAndCAs& answer = *profiles.response->certificationProfilesAndCAs;
  ASSERT_FALSE(answer.certificationProfiles.empty());
  renew.m_pCaProfiles = change.m_pCaProfiles =
      std::make_shared<ws::CertificationProfiles>(answer.certificationProfiles.front());
  change.m_provinces = answer.provinces;

  {
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& dialog) {
      auto* profileList = renew.GetItem<CComboBox>(kProfile);
      // The two entries are the placeholder and the demo CA's one renewal profile. Index 1 sends
      // profile id 14.
      EXPECT_EQ(profileList->GetCount(), 2u);
      Choose(renew, kProfile, 1);
      EXPECT_TRUE(PressIfEnabled(renew, kRenewGenCsr));
      return SettleAndClose(dialog);
    });
    answerer.Answer(IDOK);  // "270="
    EXPECT_EQ(renew.DoModal(), IDOK);
  }
  {
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& dialog) {
      // No certificate is chosen first: the change page opens on the token's only certificate and
      // the e-mail row is edited directly.
      change.SetDlgItemText(kRowEdits[2], L"an.nguyen@demo.example");
      EXPECT_TRUE(PressIfEnabled(change, kChangeGenCsr));
      return SettleAndClose(dialog);
    });
    answerer.Answer(IDOK);  // "278="
    EXPECT_EQ(change.DoModal(), IDOK);
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[1].text, LangText(L"278="));
  }
  const std::vector<ws::CertificateRequest> sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].type, L"RENEWAL");
  EXPECT_EQ(sent[0].certificationProfileId, 14);
  EXPECT_EQ(sent[1].type, L"CHANGE_INFO");
  // The CA name comes from the service's answer, not from the fixture's "Demo CA".
  EXPECT_EQ(sent[1].caName, L"ZEL Demo CA");
  EXPECT_EQ(sent[1].subjectDn, L"CN=Nguyen Van An, " + kUidKey +
                                   L"CMND:001089012345, E=an.nguyen@demo.example, L=Ha Noi, ST=Ha Noi, C=VN");
}

}  // namespace
