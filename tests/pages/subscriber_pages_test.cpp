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

// The certificate a page shows and requests for: its thumbprint, serial text and subject text.
struct ChosenCertificate {
  std::wstring thumbprint;
  std::wstring serial;
  std::wstring subject;
};

// A page that lists the token's certificates by serial number, with what it keeps of the one chosen.
struct ChoosingPage {
  const char* name;
  int combo;
  std::unique_ptr<CPopupDialog> (*make)();
  ChosenCertificate (*chosen)(CPopupDialog& page);
  void (*chooseLastTime)(CPopupDialog& page, const std::wstring& thumbprint, const std::wstring& serial);
};

template <class Page>
ChoosingPage Choosing(const char* name, int combo) {
  return {name, combo, [] { return std::unique_ptr<CPopupDialog>(std::make_unique<Page>()); },
          [](CPopupDialog& page) {
            const Page& shown = static_cast<Page&>(page);
            return ChosenCertificate{shown.m_strThumbprint, shown.m_strCertSerial, shown.m_strSubjectDn};
          },
          [](CPopupDialog& page, const std::wstring& thumbprint, const std::wstring& serial) {
            static_cast<Page&>(page).m_strThumbprint = thumbprint;
            static_cast<Page&>(page).m_strCertSerial = serial;
          }};
}

// Two CAs number their certificates each on their own: a certificate of another CA carries the serial of
// the organisation's. Each row of the combo stands for its own certificate, however the token lists them
// and whether or not the combo sorts: choosing a row shows and requests for that row's certificate, and
// the page opens again on the certificate chosen last time, found by its thumbprint; a serial alone
// preselects only a certificate that no other shares it with.
TEST_F(SubscriberPagesTest, EachRowStandsForItsOwnCertificateWhereTwoIssuersShareASerial) {
  const testpki::TestCa otherCa("KW Other CA", 1024);
  const tokenbed::KeyPairOnToken namesake =
      bed.AddKeyPair(token, {.subject = {{"C", "VN"}, {"CN", "Holder Of Another CA"}, {kUid, "CMND:0999"}},
                             .certificateSerialHex = "0B02", .containerName = "kw-c", .keyBits = 1024,
                             .issuer = &otherCa});
  const std::wstring shared = L"0B02";
  const std::vector<std::wstring> sharing = {Thumbprint(enterprise.certificate.get()),
                                             Thumbprint(namesake.certificate.get())};
  const ChoosingPage pageKinds[] = {Choosing<Renew>("renewal", kRenewalPage.combo),
                                    Choosing<CReqChangeInfo>("change of information", 2029)};
  const std::pair<const char*, tokenbed::ListOrder> orders[] = {
      {"by CKA_ID", tokenbed::ListOrder::kByIdAscending}, {"by CKA_ID descending", tokenbed::ListOrder::kByIdDescending}};
  // The subject text shown for a thumbprint.
  const auto subjectOf = [&](const std::wstring& thumbprint) {
    return thumbprint == sharing[0] ? std::wstring(L"Cong ty A") : std::wstring(L"Holder Of Another CA");
  };
  for (const ChoosingPage& kind : pageKinds) {
    for (const auto& [orderName, order] : orders) {
      SCOPED_TRACE(std::string(kind.name) + ", " + orderName);
      bed.ListInOrder(order);
      const auto page = kind.make();
      ASSERT_TRUE(page->Create(main.frame(), false));
      const auto show = [&] {
        page->ShowWindow(true);
        auto* combo = page->GetItem<CComboBox>(kind.combo);
        EXPECT_TRUE(gui_test::PumpUntil([&] { return combo && combo->GetCount() == 3; }));
        gui_test::PumpEvents();
        return combo;
      };
      CComboBox* combo = show();
      ASSERT_TRUE(combo);

      // Each row of the shared serial, chosen as the user does.
      std::vector<std::wstring> chosenThumbprints;
      for (int row = 0; row < static_cast<int>(combo->GetCount()); ++row) {
        if (combo->GetLBText(row) != shared) continue;
        combo->SetSelection(row);
        wxCommandEvent event(wxEVT_COMBOBOX, kind.combo);
        event.SetEventObject(combo);
        event.SetInt(row);
        combo->GetEventHandler()->ProcessEvent(event);
        gui_test::PumpEvents();
        const ChosenCertificate chosen = kind.chosen(*page);
        EXPECT_EQ(chosen.serial, shared);
        EXPECT_NE(chosen.subject.find(subjectOf(chosen.thumbprint)), std::wstring::npos) << WideToUtf8(chosen.subject);
        chosenThumbprints.push_back(chosen.thumbprint);
      }
      std::ranges::sort(chosenThumbprints);
      std::vector<std::wstring> expected = sharing;
      std::ranges::sort(expected);
      EXPECT_EQ(chosenThumbprints, expected) << "two rows stand for one certificate";

      // Shown again: the certificate chosen last time, by its thumbprint, or by a serial no other has.
      const struct {
        const char* name;
        std::wstring thumbprint;
        std::wstring serial;
        std::wstring preselected;  // empty: the first row's
      } lastTimes[] = {
          {"the organisation's", sharing[0], shared, sharing[0]},
          {"the other CA's", sharing[1], shared, sharing[1]},
          {"a stale thumbprint, a serial of one certificate", L"AA11", L"008a01", Thumbprint(personal.certificate.get())},
          {"a stale thumbprint, a shared serial", L"AA11", shared, L""},
      };
      for (const auto& lastTime : lastTimes) {
        SCOPED_TRACE(lastTime.name);
        page->ShowWindow(false);
        kind.chooseLastTime(*page, lastTime.thumbprint, lastTime.serial);
        combo = show();
        if (lastTime.preselected.empty()) {
          EXPECT_EQ(combo->GetCurSel(), 0);
        } else {
          EXPECT_EQ(kind.chosen(*page).thumbprint, lastTime.preselected);
        }
      }
      page->DestroyWindow();
    }
  }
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
