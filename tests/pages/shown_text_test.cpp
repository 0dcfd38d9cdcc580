// Every page as the holder sees it: built by its own class, with the fonts and texts it sets at run
// time (the subscriber rows of a person's, an organisation's and a staff member's certificate on the
// token, the prepared subjects, the identity kinds a form offers), in the language of the run and at
// the desktop font of the run (CTest runs this program in English and in Vietnamese, at the fonts of
// Debian's desktops). Every text it shows fits its control, and the edits the pages give a thin frame
// show one. Each failure names the page, the control and the text.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/panel.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/base64.h"
#include "core/lang_text.h"
#include "core/service_enums.h"
#include "res/dialog_styles.h"
#include "core/unlock_challenge.h"
#include "pages/certs/cert_delete.h"
#include "pages/certs/certificates.h"
#include "pages/certs/confirm_cert_info.h"
#include "pages/certs/req_license.h"
#include "pages/enrol/re_issue_cert.h"
#include "pages/enrol/reg_cert.h"
#include "pages/enrol/req_confirm.h"
#include "pages/renewal/auto_renew.h"
#include "pages/renewal/confirm_req.h"
#include "pages/renewal/renew.h"
#include "pages/subscriber/auth_info.h"
#include "pages/subscriber/cus_info.h"
#include "pages/subscriber/req_change_info.h"
#include "pages/token/change_token_name.h"
#include "pages/token/forgot_pin.h"
#include "pages/token/password.h"
#include "pages/token/pin_code.h"
#include "pages/token/req_unlock.h"
#include "pages/token/reset_pin.h"
#include "pages/token/token_info.h"
#include "testbed/pki/test_pki.h"
#include "testbed/service/loopback_service.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_capture.h"
#include "tests/gui_support/window_manager.h"
#include "tests/pages/layout_check.h"
#include "tests/pages/template_layout.h"
#include "tests/token/token_layer_test.h"
#include "platform/text_convert.h"
#include "token/p11_session.h"
#include "token/cert_text.h"
#include "ui/certificate_viewer.h"
#include "ui/combo_box.h"
#include "ui/message_box.h"
#include "ui/open_file_dialog.h"
#include "ui/save_file_dialog.h"
#include "ui/toolkit_language.h"
#include "ui/win_types.h"
#include "ui/worker_threads.h"
#include "ui/dialog_units.h"
#include "ui/fonts.h"
#include "update/update_page.h"

using gui_test::ModalAnswerer;

namespace {

constexpr char kServiceNamespace[] = "http://tokenws.shown-text.test/";
constexpr char kUid[] = "UID";

// The texts of the toolkit's own labels and buttons in a native dialog, as it draws them.
std::set<std::string> ToolkitTexts(wxDialog& dialog) {
  std::set<std::string> texts;
  std::function<void(GtkWidget*)> visit = [&](GtkWidget* widget) {
    if (GTK_IS_LABEL(widget) && gtk_widget_get_mapped(widget)) texts.insert(gtk_label_get_label(GTK_LABEL(widget)));
    if (GTK_IS_CONTAINER(widget)) {
      gtk_container_forall(
          GTK_CONTAINER(widget), [](GtkWidget* child, gpointer next) { (*static_cast<decltype(visit)*>(next))(child); },
          &visit);
    }
  };
  visit(dialog.GetHandle());
  return texts;
}

std::string LanguageOfRun() {
  const char* id = std::getenv("KW_TEST_LANGUAGE_ID");
  return id && std::string(id) != "1033" ? "Vietnamese" : "English";
}

ws::CertificationProfiles DemoCa() {
  ws::CertificationProfiles ca;
  ca.caName = L"ZEL Demo CA";
  ca.personalProfile = ws::ProfileGroup{{{11, L"Personal, 1 year", true}, {14, L"Personal renewal, 1 year", false}}};
  ca.enterpriseProfile = ws::ProfileGroup{{{21, L"Organisation, 1 year", true}, {24, L"Organisation renewal", false}}};
  ca.staffProfile = ws::ProfileGroup{{{31, L"Staff member, 1 year", true}, {34, L"Staff renewal", false}}};
  return ca;
}

class ShownTextTest : public LoggedInTokenTest {
 protected:
  void SetUp() override {
    LoggedInTokenTest::SetUp();
    service.Reset();
    environment.Set("ServiceNamespace", kServiceNamespace);
    const auto caBundle = environment.dir() / "service-ca.pem";
    testing_support::WriteFile(caBundle, service.caCertificatePem());
    environment.Set("CaBundlePath", caBundle.string());
    // A person with the longest person document label, an organisation with the longest organisation
    // one, a staff member with both: every row the subscriber forms lay out.
    const struct {
      testpki::NameEntries subject;
      const char* serial;
    } certificates[] = {
        {{{"C", "VN"}, {"ST", "Thừa Thiên Huế"}, {"L", "Thành phố Huế"}, {"CN", "Nguyễn Thị Phương Thảo"},
          {kUid, "CMND:012345678901"}, {"emailAddress", "phuong.thao@example.vn"}, {"telephoneNumber", "0912345678"}},
         "5A11D0"},
        {{{"C", "VN"}, {"ST", "Hồ Chí Minh"}, {"L", "Quận 1"}, {"O", "Công ty Cổ phần Giải pháp Số"},
          {"OU", "Phòng Kế toán"}, {"CN", "Công ty Cổ phần Giải pháp Số"}, {kUid, "QĐ:0101234567"},
          {"emailAddress", "ketoan@example.vn"}},
         "5A11D1"},
        {{{"C", "VN"}, {"ST", "Hà Nội"}, {"L", "Cầu Giấy"}, {"O", "Ngân hàng Thương mại Cổ phần"}, {"OU", "Ban Giám đốc"},
          {"title", "Phó Tổng Giám đốc"}, {"CN", "Trần Văn Bình"}, {kUid, "CCCD:001098765432"}, {kUid, "MNS:1234567"}},
         "5A11D2"},
    };
    for (const auto& certificate : certificates) {
      const tokenbed::KeyPairOnToken pair = bed.AddKeyPair(
          token, {.subject = certificate.subject, .certificateSerialHex = certificate.serial, .keyBits = 1024});
      certificateTexts.push_back(BinaryToBase64W(testpki::ToDer(pair.certificate.get())));
    }
    P11OpenSession();
    ca = std::make_shared<ws::CertificationProfilesAndCAs>();
    ca->provinces = {L"Hà Nội", L"Thừa Thiên Huế", L"Bà Rịa - Vũng Tàu"};
    ca->certificationProfiles = {DemoCa()};
    defaultCa = std::shared_ptr<const ws::CertificationProfiles>(ca, &ca->certificationProfiles[0]);
  }

  static testsvc::LoopbackService& Shared() {
    static testsvc::LoopbackService shared(testsvc::LoopbackService::Options{kServiceNamespace});
    return shared;
  }

  // The page's texts as it shows them now: each fault a failure, and a screenshot to look at.
  void ExpectTextsFit(const CDialog& page, const std::string& view) {
    gui_test::PumpEvents();
    for (const page_test::LayoutFault& fault : page_test::CheckShownTexts(page, language)) {
      ADD_FAILURE() << view << ": " << page_test::Describe(fault);
    }
    gui_test::SaveScreenshot(page.GetWindow(), "shown_" + language + "_" + view);
  }

  void ExpectTitleFits(const wxTopLevelWindow& window, int templateId) {
    for (const page_test::LayoutFault& fault : page_test::CheckShownTitle(window, templateId, language)) {
      ADD_FAILURE() << page_test::Describe(fault);
    }
  }

  // The edits that the page gives the thin flat frame show it, once the toolkit has drawn them.
  void ExpectThinFrames(const CDialog& page, std::initializer_list<int> ids) {
    for (const int id : ids) ASSERT_NE(page.GetDlgItem(id), nullptr) << id;
    const auto framed = [&](const wxImage& shot, int id) {
      const wxWindow* control = page.GetDlgItem(id);
      return !control->IsShown() || page_test::ShowsThinFrame(shot, control->GetRect());
    };
    const wxImage shot = gui_test::CaptureWindowWhen(
        page.GetWindow(), [&](const wxImage& capture) { return std::ranges::all_of(ids, [&](int id) { return framed(capture, id); }); });
    for (const int id : ids) {
      EXPECT_TRUE(framed(shot, id)) << "template " << page.GetTemplateId() << ", control " << id << " has no thin frame";
    }
  }

  // Each entry of the combo box chosen in turn, as the holder would choose it, and the check run.
  void ForEachChoice(CDialog& page, int comboId, const std::function<void(int)>& check) {
    auto* combo = page.GetItem<CComboBox>(comboId);
    ASSERT_NE(combo, nullptr) << comboId;
    for (int i = 0; i < static_cast<int>(combo->GetCount()); ++i) {
      combo->SetCurSel(i);
      wxCommandEvent chosen(wxEVT_COMBOBOX, comboId);
      chosen.SetEventObject(combo);
      chosen.SetInt(i);
      combo->GetEventHandler()->ProcessEvent(chosen);
      gui_test::PumpEvents();
      check(i);
    }
  }

  // Runs a popup and hands its window to the check, then leaves it as cancelled. A caption it shows fits
  // its frame, which offers minimise or maximise only where the template does.
  void WhileShown(CPopupDialog& page, const std::function<void()>& check) {
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& window) {
      gui_test::PumpEvents();
      check();
      if (!window.GetTitle().empty()) {
        ExpectTitleFits(window, page.GetTemplateId());
        const bool templateOffersBoxes = page.GetTemplate()->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
        EXPECT_EQ(gui_test::OffersMinimiseOrMaximise(window.GetTitle().ToStdWstring()), templateOffersBoxes)
            << "template " << page.GetTemplateId() << " and its frame differ on minimise or maximise";
      }
      return IDCANCEL;
    });
    EXPECT_EQ(page.DoModal(), IDCANCEL);
  }

  const std::string language = LanguageOfRun();
  testsvc::LoopbackService& service = Shared();
  std::vector<std::wstring> certificateTexts;
  std::shared_ptr<ws::CertificationProfilesAndCAs> ca;
  std::shared_ptr<const ws::CertificationProfiles> defaultCa;
  // The captions are checked as a window manager frames them.
  gui_test::WindowManager windowManager;
  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow, wxSize(1000, 700)};
};

TEST_F(ShownTextTest, TheEmbeddedPanels) {
  const ui::BaseUnits base = ui::MeasureBaseUnits(ui::MakeTemplateFont(res::DialogTemplate{}, 96.0));
  auto* host = new wxPanel(main.panel(), wxID_ANY, wxPoint(10, 10), ui::DluToPixels(0, 0, 282, 175, base).GetSize());
  const auto show = [&](CPageDialog& page, std::initializer_list<int> titleIds) {
    ASSERT_TRUE(page.Create(host));
    page.MoveWindow(wxRect(host->GetClientSize()));
    for (const int id : titleIds) page.SetItemFont(id, ui::MakeTitleFont());
    page.ShowWindow(true);
    gui_test::PumpEvents();
  };

  CPinCode pinCode;
  show(pinCode, {1110});
  ExpectTextsFit(pinCode, "pin_code");
  ExpectThinFrames(pinCode, {120, 121, 122});
  pinCode.DestroyWindow();

  CResetPin resetPin;
  show(resetPin, {165, 170});
  ASSERT_TRUE(gui_test::PumpUntil([&] { return !resetPin.GetDlgItemText(168).empty(); })) << "the serial is read";
  resetPin.SetDlgItemText(169, MakeUnlockChallenge(resetPin.GetDlgItemText(168)));
  ExpectTextsFit(resetPin, "reset_pin");
  ExpectThinFrames(resetPin, {168, 169, 172});
  resetPin.DestroyWindow();

  CTokenInfo tokenInfo;
  show(tokenInfo, {1261});
  ASSERT_TRUE(gui_test::PumpUntil([&] { return !tokenInfo.GetDlgItemText(1248).empty(); })) << "the facts are read";
  ExpectTextsFit(tokenInfo, "token_info");
  ExpectThinFrames(tokenInfo, {1246, 1248, 1250, 1252, 1254, 1256, 1258, 1260});
  tokenInfo.DestroyWindow();

  CChangeTokenName rename;
  show(rename, {2138, 2133});
  ASSERT_TRUE(gui_test::PumpUntil([&] { return !rename.GetDlgItemText(2133).empty(); })) << "the label is read";
  ExpectTextsFit(rename, "change_token_name");
  rename.DestroyWindow();

  CUpdate update;
  show(update, {1121});
  ExpectTextsFit(update, "update");
  update.DestroyWindow();

  CCertificates certificates;
  show(certificates, {1123});
  certificates.ShowLoginMode();
  ExpectTextsFit(certificates, "certificates_login");
  ExpectThinFrames(certificates, {130});
  certificates.SetDlgItemText(130, Utf8ToWide(token.userPin));
  certificates.OnBnClickedLogin();
  ASSERT_TRUE(gui_test::PumpUntil([&] { return certificates.IsItemVisible(135); })) << "the PIN opens the list";
  ExpectTextsFit(certificates, "certificates_list");
  ExpectThinFrames(certificates, {135});
  certificates.DestroyWindow();
}

// The pages that list the token's certificates lay out each one's subscriber rows.
TEST_F(ShownTextTest, ThePagesOfTheTokensCertificates) {
  CCusInfo contacts;
  contacts.m_strWsUrl = service.endpoint();
  WhileShown(contacts, [&] {
    ForEachChoice(contacts, 1103, [&](int i) { ExpectTextsFit(contacts, "cus_info_" + std::to_string(i)); });
  });

  CReqLicense license;
  license.m_strWsUrl = service.endpoint();
  WhileShown(license, [&] {
    ForEachChoice(license, 2090, [&](int i) { ExpectTextsFit(license, "req_license_" + std::to_string(i)); });
  });

  CCertDelete deletion;
  deletion.m_strWsUrl = service.endpoint();
  WhileShown(deletion, [&] {
    ForEachChoice(deletion, 2174, [&](int i) { ExpectTextsFit(deletion, "cert_delete_" + std::to_string(i)); });
  });

  CReqChangeInfo change;
  change.m_strWsUrl = service.endpoint();
  change.m_provinces = ca->provinces;
  change.m_pCaProfiles = defaultCa;
  WhileShown(change, [&] {
    ForEachChoice(change, 2029, [&](int i) { ExpectTextsFit(change, "req_change_info_" + std::to_string(i)); });
    ExpectThinFrames(change, {1158, 1224, 1199, 1188, 1033, 1161, 1195, 1174, 1206});
  });

  Renew renew;
  renew.m_strWsUrl = service.endpoint();
  renew.m_pCaProfiles = defaultCa;
  renew.m_pProfilesAndCAs = ca;
  WhileShown(renew, [&] {
    ForEachChoice(renew, 1020, [&](int i) { ExpectTextsFit(renew, "renew_" + std::to_string(i)); });
    ExpectThinFrames(renew, {1030, 1034, 1037, 1040, 1045, 1208, 1179, 1218, 1190, 1193});
  });
}

// The issued-certificate check lists the facts of each kind of certificate.
TEST_F(ShownTextTest, TheIssuedCertificateCheck) {
  const std::wstring types[] = {L"PERSONAL", L"ENTERPRISE", L"STAFF"};
  for (std::size_t i = 0; i < certificateTexts.size(); ++i) {
    for (const int requestType : {ISSUE, RENEWAL}) {
      CConfirmCertInfo check;
      check.m_strCertificate = certificateTexts[i];
      check.m_strCustomerType = types[i];
      check.m_nRequestType = requestType;
      WhileShown(check, [&] { ExpectTextsFit(check, "confirm_cert_info_" + std::to_string(i)); });
    }
  }
}

// The prepared requests: the confirmation of a renewal or change, the re-issue form.
TEST_F(ShownTextTest, ThePreparedRequests) {
  const struct {
    const wchar_t* type;
    const wchar_t* subject;
  } prepared[] = {
      {L"PERSONAL",
       L"CN=Nguyễn Thị Phương Thảo, 0.9.2342.19200300.100.1.1=CMND:012345678901, telephoneNumber=0912 345 678, "
       L"E=phuong.thao@example.vn, L=Thành phố Huế, ST=Thừa Thiên Huế, C=VN"},
      {L"ENTERPRISE",
       L"CN=Công ty Cổ phần Giải pháp Số, O=Công ty Cổ phần Giải pháp Số, OU=Phòng Kế toán, "
       L"0.9.2342.19200300.100.1.1=QĐ:0101234567, E=ketoan@example.vn, telephoneNumber=0283 123 456, L=Quận 1, "
       L"ST=Hồ Chí Minh, C=VN"},
      {L"STAFF",
       L"CN=Trần Văn Bình, 0.9.2342.19200300.100.1.1=CCCD:001098765432, O=Ngân hàng Thương mại Cổ phần, OU=Ban Giám đốc, "
       L"0.9.2342.19200300.100.1.1=MNS:1234567, T=Phó Tổng Giám đốc, E=binh.tran@example.vn, ST=Hà Nội, C=VN"},
  };
  for (const auto& request : prepared) {
    const std::string name = WideToUtf8(request.type);
    for (const int requestType : {RENEWAL, CHANGE_INFO}) {
      CConfirmReq confirmation;
      confirmation.m_nRequestType = requestType;
      confirmation.m_strCertType = request.type;
      confirmation.m_strSubjectDn = request.subject;
      confirmation.m_strProfileName = L"Personal renewal, 1 year";
      confirmation.m_bNewKeyPair = true;
      WhileShown(confirmation, [&] { ExpectTextsFit(confirmation, "confirm_req_" + name); });
    }

    CReIssueCert reissue;
    reissue.m_pProfilesAndCAs = ca;
    reissue.m_pCaProfiles = defaultCa;
    reissue.m_provinces = ca->provinces;
    reissue.m_bPreparedRequest = true;
    reissue.m_strCertType = request.type;
    reissue.m_strSubjectDn = request.subject;
    reissue.m_nProfileId = 31;
    reissue.m_bGenerateNewKeyPair = true;
    WhileShown(reissue, [&] { ExpectTextsFit(reissue, "re_issue_cert_" + name); });
  }
}

// The free registration form relabels its rows for every customer type and identity kind.
TEST_F(ShownTextTest, TheRegistrationFormInEveryLayout) {
  CRegCert form;
  form.m_pProfilesAndCAs = ca;
  form.m_pCaProfiles = defaultCa;
  form.m_provinces = ca->provinces;
  WhileShown(form, [&] {
    ForEachChoice(form, 1235, [&](int type) {
      ForEachChoice(form, 1229, [&](int person) {
        ExpectTextsFit(form, "reg_cert_" + std::to_string(type) + "_person_" + std::to_string(person));
      });
      if (form.IsItemEnabled(1231)) {
        ForEachChoice(form, 1231, [&](int organisation) {
          ExpectTextsFit(form, "reg_cert_" + std::to_string(type) + "_organisation_" + std::to_string(organisation));
        });
      }
    });
    ExpectThinFrames(form, {1062, 1063, 1065, 1203, 1067, 1022, 1069, 1101, 1216});
  });
}

// The small popups as they open.
TEST_F(ShownTextTest, TheOtherPopups) {
  CPassword password;
  WhileShown(password, [&] {
    ExpectTextsFit(password, "password");
    ExpectThinFrames(password, {2026});
  });
  CReqUnlock unlock;
  unlock.m_strWsUrl = service.endpoint();
  WhileShown(unlock, [&] { ExpectTextsFit(unlock, "req_unlock"); });
  CForgotPIN forgot;
  forgot.m_strWsUrl = service.endpoint();
  WhileShown(forgot, [&] {
    ExpectTextsFit(forgot, "forgot_pin_person");
    forgot.CheckDlgButton(2126, BST_CHECKED);
    forgot.SendCommand(2126);
    ExpectTextsFit(forgot, "forgot_pin_organisation");
  });
  CAuthInfo method;
  WhileShown(method, [&] {
    ExpectTextsFit(method, "auth_info");
    ExpectThinFrames(method, {1181});
  });
  CAutoRenew prompt;
  prompt.m_strMessage = L"Chứng thư số của Nguyễn Thị Phương Thảo";
  WhileShown(prompt, [&] {
    ExpectTextsFit(prompt, "auto_renew");
    ExpectThinFrames(prompt, {2026});
  });
  CReqConfirm terms;
  WhileShown(terms, [&] { ExpectTextsFit(terms, "req_confirm"); });
}

// What the toolkit draws follows the program's language too: the message boxes' buttons and the
// certificate viewer.
TEST_F(ShownTextTest, TheToolkitsTextsFollowTheLanguage) {
  const bool vietnamese = language == "Vietnamese";
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& box) {
    std::vector<std::wstring> buttons;
    for (wxWindow* child : box.GetChildren()) {
      if (auto* button = dynamic_cast<wxButton*>(child)) buttons.push_back(button->GetLabel().ToStdWstring());
    }
    EXPECT_EQ(buttons, (std::vector<std::wstring>{LangText(L"858="), LangText(L"859=")}));
    if (vietnamese && !buttons.empty()) {
      EXPECT_NE(buttons.front(), L"&Yes");
    }
    return IDNO;
  });
  EXPECT_EQ(ui::MessageBox(main.frame(), L"?", LangText(L"90="), MB_YESNO | MB_ICONQUESTION), IDNO);

  const CertContextPtr certificate = CreateCertContextFromText(certificateTexts[0]);
  ASSERT_TRUE(certificate);
  ui::CertificateViewer viewer(main.frame(), *certificate, L"");
  EXPECT_EQ(viewer.GetTitle().ToStdWstring(), LangText(L"841="));
  auto* pages = dynamic_cast<wxNotebook*>(viewer.GetChildren().front());
  ASSERT_NE(pages, nullptr);
  std::vector<std::wstring> tabs;
  for (std::size_t i = 0; i < pages->GetPageCount(); ++i) tabs.push_back(pages->GetPageText(i).ToStdWstring());
  EXPECT_EQ(tabs, (std::vector<std::wstring>{LangText(L"842="), LangText(L"843="), LangText(L"844=")}));
  if (vietnamese) {
    EXPECT_NE(tabs.front(), L"General");
  }

}

// The names of the filters a file chooser offers, in its order.
std::vector<std::wstring> FilterNames(wxDialog& chooser) {
  std::vector<std::wstring> names;
  GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(chooser.GetHandle()));
  for (GSList* item = filters; item; item = item->next) {
    names.push_back(Utf8ToWide(gtk_file_filter_get_name(GTK_FILE_FILTER(item->data))));
  }
  g_slist_free(filters);
  return names;
}

// The file choosers follow the program's language, with the toolkit set up as the program sets it up:
// their titles and filter names are the program's texts, their buttons and places come from the
// toolkit's catalogue. Each opens as its page opens it: the certificate page's install command, and the
// certification document's Download once the service has sent the document.
TEST_F(ShownTextTest, TheFileChoosersFollowTheLanguage) {
  const bool vietnamese = language == "Vietnamese";
  ui::UseProgramLanguageForToolkit();
  CCertificates certificates;
  ASSERT_TRUE(certificates.Create(main.panel()));
  CReqLicense license;
  license.m_strWsUrl = service.endpoint();
  const std::set<std::string> english = {"_Cancel", "_Open", "_Save", "Recent", "Home", "Other Locations", "_Name:"};
  const struct {
    const char* name;
    std::function<void(ModalAnswerer&)> answerBefore;  // queues the answers to the windows before the chooser
    std::function<void()> open;
    const wchar_t* title;
    std::wstring englishFilter;               // the filter it is handed in English: the names as they stand
    std::vector<std::wstring> filterNames;    // its filters' names in the run's language
    std::set<std::string> toolkitTexts;       // English ones it shows in English
  } choosers[] = {
      {"open", {}, [&] { certificates.OnInstallCertificate(); }, L"863=",
       L"Certificates File (*.cer*)|*.cer*", {LangText(L"865=")}, {"_Cancel", "_Open", "Home", "Other Locations"}},
      {"save",
       [&](ModalAnswerer& answerer) {
         answerer.Then([&](wxDialog&) {
           license.SendCommand(IDOK);
           return gui_test::kLeaveAsEnded;
         });
       },
       [&] {
         ws::TokenWsResponse document;
         document.digitalCertification = "%PDF-1.4\n%%EOF\n";
         service.Enqueue(ws::Operation::GetDigitalCertification, testsvc::Answer::Accepted(document));
         EXPECT_EQ(license.DoModal(), IDOK);
       },
       L"864=", L"PDF Files (*.pdf)|*.pdf|All files(*.*)|*.*", {LangText(L"866="), LangText(L"867=")},
       {"_Cancel", "_Save", "_Name:", "Home", "Other Locations"}},
  };
  for (const auto& chooser : choosers) {
    SCOPED_TRACE(chooser.name);
    std::wstring title;
    std::wstring filter;
    std::vector<std::wstring> filterNames;
    std::set<std::string> shown;
    ModalAnswerer files;
    const auto seeChooser = [&](wxDialog& dialog) {
      // The places come once the chooser has read its folders; "Other Locations" ends their list.
      const std::string lastPlace = g_dgettext("gtk30", "Other Locations");
      EXPECT_TRUE(gui_test::PumpUntil([&] { return ToolkitTexts(dialog).contains(lastPlace); }));
      title = Utf8ToWide(gtk_window_get_title(GTK_WINDOW(dialog.GetHandle())));
      if (auto* fileDialog = dynamic_cast<wxFileDialog*>(&dialog)) filter = fileDialog->GetWildcard().ToStdWstring();
      filterNames = FilterNames(dialog);
      shown = ToolkitTexts(dialog);
      return wxID_CANCEL;
    };
    if (chooser.answerBefore) chooser.answerBefore(files);
    files.Then(seeChooser).Then([](wxDialog&) { return gui_test::kLeaveAsEnded; });
    chooser.open();
    ASSERT_TRUE(gui_test::PumpUntil([&] { return files.Pending() == 0 && ui::RunningWorkerCount() == 0; }));
    EXPECT_EQ(title, LangText(chooser.title));
    EXPECT_EQ(filterNames, chooser.filterNames);
    std::set<std::string> englishShown;
    std::ranges::set_intersection(shown, english, std::inserter(englishShown, englishShown.end()));
    if (vietnamese) {
      EXPECT_EQ(englishShown, std::set<std::string>{});
    } else {
      EXPECT_TRUE(std::ranges::includes(englishShown, chooser.toolkitTexts)) << testing::PrintToString(englishShown);
      EXPECT_EQ(filter, chooser.englishFilter);
    }
  }
}

}  // namespace
