// The subscriber contact page and the renewal page on the test-bed token: the token's certificates
// listed by serial number, and the chosen one's subscriber rows laid out for its customer type.
#include <gtest/gtest.h>
#include <wx/event.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/lang_text.h"
#include "pages/page_frame.h"
#include "pages/renewal/renew.h"
#include "pages/subscriber/req_change_info.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_capture.h"
#include "tests/token/token_layer_test.h"
#include "token/cert_names.h"
#include "ui/color_edit.h"
#include "ui/colour.h"
#include "ui/combo_box.h"

namespace {

constexpr const char* kUid = "UID";

// One page under test: how to make it, its certificate combo and its ten rows.
struct PageKind {
  const char* name;
  std::unique_ptr<CPopupDialog> (*make)(std::vector<ws::CertificateInfo> records);
  int combo;
  pages::ReadOnlyRowIds rows;
};

template <class Page>
std::unique_ptr<CPopupDialog> Make(std::vector<ws::CertificateInfo> records) {
  auto page = std::make_unique<Page>();
  page->m_certificateInfos = std::move(records);
  return page;
}

const PageKind kRenewalPage{"renew", Make<Renew>, 1020,
                            {{1054, 1064, 1072, 1075, 1079, 1083, 1138, 1143, 1023, 1026},
                             {1030, 1034, 1037, 1040, 1045, 1208, 1179, 1218, 1190, 1193}}};

// A row as the page shows it: its label, and its value or "(hidden)".
std::vector<std::wstring> Rows(CDialog& page, const pages::ReadOnlyRowIds& ids) {
  std::vector<std::wstring> rows;
  for (int row = 0; row < kReadOnlyRowCount; ++row) {
    rows.push_back(page.GetDlgItemText(ids.labels[row]) + L": " +
                   (page.IsItemVisible(ids.edits[row]) ? page.GetDlgItemText(ids.edits[row]) : L"(hidden)"));
  }
  return rows;
}

std::wstring Row(const wchar_t* key, const std::wstring& value) { return LangText(key) + L": " + value; }
const std::wstring kHidden = L": (hidden)";

class SubscriberPagesTest : public TokenLayerTest {
 protected:
  void SetUp() override {
    token = bed.CreateToken();
    personal = bed.AddKeyPair(token, {.subject = {{"C", "VN"}, {"CN", "Nguyen Van An"}, {kUid, "CMND:0123"},
                                                  {kUid, "MST:8001"}, {"emailAddress", "an@example.vn"}},
                                      .certificateSerialHex = "8A01", .containerName = "kw-a", .keyBits = 1024});
    enterprise = bed.AddKeyPair(token, {.subject = {{"C", "VN"}, {"ST", "Ha Noi"}, {"O", "Cong ty A"}, {"CN", "Cong ty A"},
                                                    {kUid, "MST:0101"}, {"telephoneNumber", "024 12"}},
                                        .certificateSerialHex = "0B02", .containerName = "kw-b", .keyBits = 1024});
    LoadAndOpenSession();
  }

  // The page made with the records and shown, once it has listed the token's certificates.
  std::unique_ptr<CPopupDialog> Show(const PageKind& kind, std::vector<ws::CertificateInfo> records = {}) {
    auto page = kind.make(std::move(records));
    EXPECT_TRUE(page->Create(main.frame(), false));
    page->ShowWindow(true);
    auto* combo = page->GetItem<CComboBox>(kind.combo);
    EXPECT_TRUE(gui_test::PumpUntil([&] { return combo && combo->GetCount() == 2; }));
    gui_test::PumpEvents();
    return page;
  }
  // Chooses the certificate by its serial text as the user does.
  static void Choose(CDialog& page, int comboId, const std::wstring& serial) {
    auto* combo = page.GetItem<CComboBox>(comboId);
    ASSERT_TRUE(combo);
    for (int i = 0; i < static_cast<int>(combo->GetCount()); ++i) {
      if (combo->GetLBText(i) == serial) {
        combo->SetSelection(i);
        wxCommandEvent event(wxEVT_COMBOBOX, comboId);
        event.SetEventObject(combo);
        event.SetInt(i);
        combo->GetEventHandler()->ProcessEvent(event);
        gui_test::PumpEvents();
        return;
      }
    }
    FAIL() << "no item " << WideToUtf8(serial);
  }
  static std::wstring Thumbprint(const X509* certificate) {
    return Utf8ToWide(GetCertThumbprint(testpki::ToDer(certificate)));
  }

  tokenbed::Token token;
  tokenbed::KeyPairOnToken personal;
  tokenbed::KeyPairOnToken enterprise;
  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow};
};

TEST_F(SubscriberPagesTest, TheChosenCertificateIsLaidOutForItsCustomerType) {
  // The contact page asks the service for its records as it shows: its rows are checked with the
  // loopback service beside the rest of that page.
  for (const PageKind* kind : {&kRenewalPage}) {
    SCOPED_TRACE(kind->name);
    const auto page = Show(*kind);
    auto* combo = page->GetItem<CComboBox>(kind->combo);
    ASSERT_TRUE(combo);
    std::vector<std::wstring> items;
    for (int i = 0; i < static_cast<int>(combo->GetCount()); ++i) items.push_back(combo->GetLBText(i));
    std::ranges::sort(items);
    EXPECT_EQ(items, (std::vector<std::wstring>{L"008A01", L"0B02"}));

    // No service record: the card and the tax number make a person, whose tax number counts.
    Choose(*page, kind->combo, L"008A01");
    std::vector<std::wstring> rows = Rows(*page, kind->rows);
    EXPECT_EQ(std::vector<std::wstring>(rows.begin(), rows.begin() + 4),
              (std::vector<std::wstring>{Row(L"326=", L"Nguyen Van An"), Row(L"337=", L"8001"),
                                         Row(L"195=", L"an@example.vn"), Row(L"221=", L"")}));
    EXPECT_TRUE(rows[4].starts_with(LangText(L"247=") + L": ")) << WideToUtf8(rows[4]);
    EXPECT_TRUE(rows[5].ends_with(L"+07:00")) << WideToUtf8(rows[5]);
    EXPECT_EQ(std::vector<std::wstring>(rows.begin() + 6, rows.end()), std::vector<std::wstring>(4, kHidden));
    gui_test::SaveScreenshot(page->GetWindow(), std::string("subscriber_") + kind->name + "_personal");

    // Another certificate lays the page out anew: the hidden rows come back for an organisation.
    Choose(*page, kind->combo, L"0B02");
    rows = Rows(*page, kind->rows);
    EXPECT_EQ(std::vector<std::wstring>(rows.begin(), rows.begin() + 6),
              (std::vector<std::wstring>{Row(L"327=", L"Cong ty A"), Row(L"328=", L"Cong ty A"), Row(L"329=", L""),
                                         Row(L"337=", L"0101"), Row(L"195=", L""), Row(L"221=", L"02412")}));
    EXPECT_EQ(std::vector<std::wstring>(rows.begin() + 8, rows.end()), std::vector<std::wstring>(2, kHidden));
    page->DestroyWindow();
  }
}

TEST_F(SubscriberPagesTest, TheServiceRecordNamesTheTypeAndTheRenewalKeepsTheValues) {
  const std::wstring thumbprint = Thumbprint(personal.certificate.get());
  std::wstring lower;
  for (wchar_t c : thumbprint) lower += static_cast<wchar_t>(std::towlower(c));
  ws::CertificateInfo record;
  record.thumbprint = lower;
  record.certType = L"staff";

  auto defaults = std::make_shared<ws::CertificationProfiles>();
  defaults->staffProfile = ws::ProfileGroup{{{1, L"Staff new", true}, {2, L"Staff renewal", false}}};
  defaults->enterpriseProfile = ws::ProfileGroup{{{3, L"Enterprise renewal", false}}};
  auto renewal = kRenewalPage.make({record});
  static_cast<Renew&>(*renewal).m_pCaProfiles = defaults;
  ASSERT_TRUE(renewal->Create(main.frame(), false));
  renewal->ShowWindow(true);
  auto* certificates = renewal->GetItem<CComboBox>(kRenewalPage.combo);
  ASSERT_TRUE(gui_test::PumpUntil([&] { return certificates->GetCount() == 2; }));
  gui_test::PumpEvents();
  Choose(*renewal, kRenewalPage.combo, L"008A01");
  const Renew& renew = static_cast<Renew&>(*renewal);
  auto* profiles = renewal->GetItem<CComboBox>(1007);
  EXPECT_EQ(profiles->GetCount(), 2u);
  EXPECT_EQ(profiles->GetLBText(0), LangText(L"306= "));
  EXPECT_EQ(profiles->GetLBText(1), L"Staff renewal");
  EXPECT_EQ(profiles->GetCurSel(), 0);
  EXPECT_EQ(renew.m_profiles.size(), 2u);
  EXPECT_EQ(renew.m_nCustomerType, STAFF);
  EXPECT_EQ(WideToUtf8(renew.m_strSubjectDn),
            "E=an@example.vn, OID.0.9.2342.19200300.100.1.1=MST:8001, OID.0.9.2342.19200300.100.1.1=CMND:0123, "
            "CN=Nguyen Van An, C=VN");
  EXPECT_EQ(renew.m_requestInfo.personId, L"0123");
  EXPECT_EQ(renew.m_requestInfo.orgId, L"8001");
  EXPECT_EQ(renew.m_requestInfo.c, L"VN");

  // The organisation's certificate, without a record, lists the enterprise profiles.
  Choose(*renewal, kRenewalPage.combo, L"0B02");
  EXPECT_EQ(profiles->GetCount(), 2u);
  EXPECT_EQ(profiles->GetLBText(1), L"Enterprise renewal");
  renewal->DestroyWindow();
}

constexpr std::array<int, kSubscriberRowCount> kChangeLabels = {1128, 1192, 1149, 1141, 1036, 1131, 1146, 1136, 1155};
constexpr std::array<int, kSubscriberRowCount> kChangeEdits = {1158, 1224, 1199, 1188, 1033, 1161, 1195, 1174, 1206};

// A row of the change form: its label, and its value with "[grey]" when locked, or "(hidden)".
std::vector<std::wstring> ChangeRows(CReqChangeInfo& page) {
  std::vector<std::wstring> rows;
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    const auto* edit = page.GetItem<CColorEdit>(kChangeEdits[row]);
    std::wstring value = L"(hidden)";
    if (page.IsItemVisible(kChangeEdits[row])) {
      value = page.GetDlgItemText(kChangeEdits[row]);
      if (!edit->IsEditable() && edit->GetBkColor() == 0xC8C8C8) value += L" [grey]";
    }
    rows.push_back(page.GetDlgItemText(kChangeLabels[row]) + L": " + value);
  }
  return rows;
}

std::wstring Required(const wchar_t* key, const std::wstring& value) { return pages::RequiredLabel(key) + L": " + value; }

// A combo's state: its item count, its selection and whether it is enabled.
std::string ComboState(CDialog& page, int id) {
  auto* combo = page.GetItem<CComboBox>(id);
  return std::to_string(combo->GetCount()) + " items, " + std::to_string(combo->GetCurSel()) +
         (combo->IsEnabled() ? " enabled" : " disabled");
}

TEST_F(SubscriberPagesTest, TheChangeFormIsLaidOutForEachCustomerType) {
  ws::CertificateInfo staff;
  staff.thumbprint = Thumbprint(enterprise.certificate.get());
  staff.certType = L"STAFF";
  CReqChangeInfo page;
  page.m_provinces = {L"Hue", L" Ha Noi "};
  page.m_certificateInfos = {staff};
  ASSERT_TRUE(page.Create(main.frame(), false));
  page.ShowWindow(true);
  auto* combo = page.GetItem<CComboBox>(2029);
  ASSERT_TRUE(gui_test::PumpUntil([&] { return combo->GetCount() == 2; }));
  gui_test::PumpEvents();

  // A person: the tax number in the locked row 2, rows 6 to 9 hidden, the organisation kind off.
  page.GetItem<CComboBox>(1089)->SetCurSel(0);
  Choose(page, 2029, L"008A01");
  EXPECT_EQ(page.m_nCustomerType, PERSONAL);
  EXPECT_EQ(ChangeRows(page), (std::vector<std::wstring>{
                                  Required(L"326=", L"Nguyen Van An"), Required(L"337=", L"8001 [grey]"),
                                  Row(L"195=", L"an@example.vn"), Row(L"221=", L""), Row(L"234=", L""),
                                  L": (hidden)", L": (hidden)", L": (hidden)", L": (hidden)"}));
  EXPECT_EQ(ComboState(page, 1236), "6 items, 4 enabled");
  EXPECT_EQ(ComboState(page, 1239), "6 items, 0 disabled");
  EXPECT_EQ(page.GetDlgItemText(1165), LangText(L"235="));
  EXPECT_EQ(page.GetItem<CComboBox>(1089)->GetCurSel(), 0) << "a province that matches no entry leaves the combo";
  EXPECT_EQ(page.m_loadedFields[1], L"8001");
  EXPECT_EQ(page.m_nLoadedPersonIdType, 4);
  EXPECT_EQ(page.m_nLoadedOrgIdType, 0);
  // The locked row keeps its grey with the focus and after it; an editable row turns yellow and back.
  auto* locked = page.GetItem<CColorEdit>(1224);
  auto* editable = page.GetItem<CColorEdit>(1158);
  for (CColorEdit* focused : {locked, editable, locked}) {
    gui_test::FocusWindow(focused);
    EXPECT_TRUE(gui_test::PumpUntil([focused] { return wxWindow::FindFocus() == focused; }));
    gui_test::PumpEvents();
    EXPECT_EQ(ui::ToColorRef(locked->GetBackgroundColour()), 0xC8C8C8u);
    EXPECT_EQ(ui::ToColorRef(editable->GetBackgroundColour()), focused == editable ? 0x00FFFFu : 0xFFFFFFu);
  }
  gui_test::SaveScreenshot(page.GetWindow(), "subscriber_req_change_info_personal");

  // The service names the organisation's certificate STAFF: no card, so the person's row is empty.
  Choose(page, 2029, L"0B02");
  EXPECT_EQ(page.m_nCustomerType, STAFF);
  EXPECT_EQ(ChangeRows(page), (std::vector<std::wstring>{
                                  Required(L"326=", L"Cong ty A"), Required(L"330=", L" [grey]"), Row(L"195=", L""),
                                  Row(L"221=", L"02412"), Row(L"234=", L""), Row(L"246=", L""), Row(L"329=", L""),
                                  Required(L"328=", L"Cong ty A"), Required(L"337=", L"0101 [grey]")}));
  EXPECT_EQ(ComboState(page, 1236), "4 items, 1 enabled");
  EXPECT_EQ(ComboState(page, 1239), "6 items, 4 enabled");
  EXPECT_EQ(page.GetItem<CComboBox>(1089)->GetCurSel(), 1) << "names are compared trimmed";
  EXPECT_EQ(page.m_nLoadedProvince, 1);
  page.DestroyWindow();
}

}  // namespace
