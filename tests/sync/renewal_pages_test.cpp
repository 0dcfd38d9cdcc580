// The prepared-renewal confirmation page and the renewal prompt as the synchronisation shows them on the
// test-bed token: the rows of the prepared subject, the certificate to be replaced found on the token,
// every show taking its request alone, and a page that waits for its run.
#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>

#include "app/sync/sync_page_runner.h"
#include "app/sync/token_sync.h"
#include "flows/issuers_meant.h"
#include "flows/token_certificates.h"
#include "core/lang_format.h"
#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "pages/certs/confirm_cert_info.h"
#include "pages/enrol/re_issue_cert.h"
#include "pages/enrol/reg_cert.h"
#include "pages/renewal/auto_renew.h"
#include "pages/renewal/confirm_req.h"
#include "pages/subscriber/cus_info.h"
#include "platform/text_convert.h"
#include "testbed/service/loopback_service.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/sync/recording_ui.h"
#include "tests/token/token_layer_test.h"
#include "token/cert_names.h"
#include "token/p11_session.h"
#include "token/token_lock.h"
#include "ui/certificate_viewer.h"
#include "ui/draw_text.h"

namespace {

using gui_test::ModalAnswerer;
using Rows = std::vector<std::pair<std::wstring, std::wstring>>;

constexpr int kTitle = 2141;
constexpr int kRequestList = 2142;
constexpr int kViewOldCertificate = 2144;
constexpr int kPromptText = 2033;
constexpr int kPin = 2026;

std::wstring Text(const wchar_t* key) { return LangText(key); }
std::wstring Required(const wchar_t* key) { return LangText(key) + L" (*)"; }

Rows ListRows(const CConfirmReq& page) {
  Rows rows;
  const auto* list = page.GetItem<wxListCtrl>(kRequestList);
  if (!list) return rows;
  for (long i = 0; i < list->GetItemCount(); ++i) {
    rows.emplace_back(list->GetItemText(i, 0).ToStdWstring(), list->GetItemText(i, 1).ToStdWstring());
  }
  return rows;
}

// Two certified key pairs on a fresh token, A and B, with the session open as the synchronisation
// has it; the main window's pages run through the runner from a worker thread.
class RenewalPagesTest : public TokenLayerTest {
 protected:
  void SetUp() override {
    token = bed.CreateToken();
    a = bed.AddKeyPair(token, {.subject = {{"CN", "Holder A"}}, .certificateSerialHex = "0A1B2C",
                               .containerName = "holder-a"});
    b = bed.AddKeyPair(token, {.subject = {{"CN", "Holder B"}}, .certificateSerialHex = "3D4E5F",
                               .containerName = "holder-b"});
    LoadAndOpenSession();
  }

  template <class Run>
  auto FromWorker(Run run) {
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

  // A prepared request as the synchronisation hands it over, the service's CA (the bed's, which issued A
  // and B) learned by its exact name.
  PreparedRenewal Renewal(int requestType, const std::wstring& certType, const std::wstring& subjectDn,
                          const std::wstring& oldSerial) {
    PreparedRenewal values;
    values.requestType = requestType;
    values.endpoint = "https://ws.example/TokenService/TokenWS";
    values.sessionId = L"S-1";
    values.requestId = 601;
    values.profileId = 5;
    values.customerType = certType;
    values.subjectDn = subjectDn;
    values.oldSerialNumber = oldSerial;
    values.serviceCas = IssuersMeant::IssuerOf(bed.ca().certificate());
    values.keySize = 2048;
    return values;
  }

  int RunRenewal(const PreparedRenewal& values) {
    return FromWorker([&] { return runner.RunPreparedRenewal(values); });
  }
  int RunCompensation(const CompensationRenewal& values) {
    return FromWorker([&] { return runner.RunCompensation(values); });
  }

  tokenbed::Token token;
  tokenbed::KeyPairOnToken a;
  tokenbed::KeyPairOnToken b;
  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow};
  CConfirmCertInfo confirmCertInfo;
  CCusInfo cusInfo;
  CRegCert regCert;
  CReIssueCert reIssueCert;
  CConfirmReq confirmReq;
  CAutoRenew autoRenew;
  SyncPageRunner runner{{confirmCertInfo, cusInfo, regCert, reIssueCert, confirmReq, autoRenew},
                        [] { return EnrolmentProfiles{}; }};
};

TEST_F(RenewalPagesTest, ThePreparedSubjectIsListedByCustomerTypeUnderItsKindsTitle) {
  const std::wstring uid = L"0.9.2342.19200300.100.1.1=";
  const struct {
    const char* name;
    int requestType;
    const wchar_t* certType;
    std::wstring subject;
    std::optional<std::wstring> profileName;
    const wchar_t* titleKey;
    Rows rows;
  } cases[] = {
      {"a PERSONAL renewal with every value and a profile name", RENEWAL, L"PERSONAL",
       L"CN=Nguyễn Văn A, " + uid + L"CMND:0123 45678, telephoneNumber=0901 234 567, E=a@example.vn, "
           L"L=Ba Đình, ST=Hà Nội, C=VN",
       L" Cá nhân 1 năm ", L"190=",
       {{Text(L"818="), L"Cá nhân 1 năm"},
        {Required(L"326="), L"Nguyễn Văn A"},
        {Required(L"330="), L"012345678"},
        {Text(L"195="), L"a@example.vn"},
        {Text(L"221="), L"0901234567"},
        {Text(L"234="), L"Ba Đình"},
        {Text(L"235="), L"Hà Nội"}}},
      {"an ENTERPRISE change with every value: a profile name gives no row", CHANGE_INFO, L"enterprise",
       L"CN=Công ty A, " + uid + L"MST:0101234567, O=Công ty A\\, chi nhánh 1, OU=Kế toán, "
           L"telephoneNumber=024 3333 4444, E=ct@a.vn, L=Cầu Giấy, ST=Hà Nội, C=VN",
       L"Doanh nghiệp", L"244=",
       {{Required(L"327="), L"Công ty A"},
        {Required(L"328="), L"Công ty A, chi nhánh 1"},
        {Text(L"329="), L"Kế toán"},
        {Required(L"337="), L"0101234567"},
        {Text(L"195="), L"ct@a.vn"},
        {Text(L"221="), L"02433334444"},
        {Text(L"234="), L"Cầu Giấy"},
        {Text(L"235="), L"Hà Nội"}}},
      {"a STAFF renewal with every value and no profile name", RENEWAL, L"STAFF",
       L"CN=Trần B, " + uid + L"CCCD:001099, O=Công ty A, OU=Phòng IT, " + uid + L"MNS:0101, T=Kỹ sư, "
           L"telephoneNumber=0903, E=b@a.vn, L=Đống Đa, ST=Hà Nội, C=VN",
       std::nullopt, L"190=",
       {{Required(L"326="), L"Trần B"},
        {Required(L"334="), L"001099"},
        {Text(L"195="), L"b@a.vn"},
        {Text(L"221="), L"0903"},
        {Text(L"234="), L"Đống Đa"},
        {Text(L"246="), L"Kỹ sư"},
        {Text(L"329="), L"Phòng IT"},
        {Required(L"328="), L"Công ty A"},
        {Required(L"333="), L"0101"},
        {Required(L"235="), L"Hà Nội"}}},
      {"empty and blank values and a blank profile name give no row", RENEWAL, L"PERSONAL",
       L"CN=An, " + uid + L"HC:B1, telephoneNumber=, E=   , L= , ST=Huế, C=VN", L"   ", L"190=",
       {{Required(L"326="), L"An"}, {Required(L"331="), L"B1"}, {Text(L"235="), L"Huế"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PreparedRenewal values = Renewal(c.requestType, c.certType, c.subject, L"0a1b2c");
    values.profileName = c.profileName;
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& dialog) {
      EXPECT_EQ(dialog.GetTitle().ToStdWstring(), Text(c.titleKey));
      EXPECT_EQ(confirmReq.GetDlgItemText(kTitle), Text(c.titleKey));
      EXPECT_EQ(ListRows(confirmReq), c.rows);
      return IDCANCEL;
    });
    EXPECT_EQ(RunRenewal(values), IDCANCEL);
  }
}

TEST_F(RenewalPagesTest, TheReadValuesAndTheTokenAreKeptForTheRun) {
  PreparedRenewal values =
      Renewal(RENEWAL, L"STAFF",
              L"CN=\"Trần B\", 0.9.2342.19200300.100.1.1=BHXH:66 77, O=Công ty A, ST=Hà Nội", L"0a1b2c");
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    EXPECT_EQ(confirmReq.m_nCustomerType, STAFF);
    EXPECT_EQ(confirmReq.m_values[0], L"Trần B");
    EXPECT_EQ(confirmReq.m_values[7], L"Công ty A");
    EXPECT_EQ(confirmReq.m_values[8], L"6677");
    EXPECT_EQ(confirmReq.m_values[9], L"Hà Nội");
    EXPECT_EQ(confirmReq.m_strCountry, L"");
    EXPECT_EQ(confirmReq.m_nPersonIdType, PERSON_ID_CMND);
    EXPECT_EQ(confirmReq.m_nOrgIdType, ORG_ID_BHXH);
    EXPECT_EQ(confirmReq.m_strTokenSerial, Utf8ToWide(token.serial));
    Rows certificates;
    for (const TokenCertificate& entry : confirmReq.m_certificates) {
      EXPECT_TRUE(entry.certificate);
      certificates.emplace_back(entry.commonName, entry.containerName);
    }
    std::sort(certificates.begin(), certificates.end());
    EXPECT_EQ(certificates, (Rows{{L"Holder A", L"holder-a"}, {L"Holder B", L"holder-b"}}));
    return IDCANCEL;
  });
  EXPECT_EQ(RunRenewal(values), IDCANCEL);
}

TEST_F(RenewalPagesTest, AnUpperCaseOldSerialFindsTheCertificateAndItsViewerOpensOnIt) {
  std::wstring container;
  std::wstring viewerTitle;
  std::wstring viewerPem;
  ModalAnswerer answerer;
  answerer
      .Then([&](wxDialog&) {
        container = confirmReq.m_strOldContainer;
        confirmReq.SendCommand(kViewOldCertificate);
        return IDCANCEL;
      })
      .Then([&](wxDialog& viewer) {
        viewerTitle = viewer.GetTitle().ToStdWstring();
        if (auto* shown = dynamic_cast<ui::CertificateViewer*>(&viewer)) viewerPem = shown->GetPem();
        return wxID_OK;
      });
  EXPECT_EQ(RunRenewal(Renewal(CHANGE_INFO, L"PERSONAL", L"CN=B, ST=HN", L"3D4E5F")), IDCANCEL);
  EXPECT_EQ(container, L"holder-b");
  EXPECT_EQ(viewerTitle, LangText(L"841="));
  EXPECT_EQ(viewerPem, Utf8ToWide(testpki::ToPem(b.certificate.get())));
  EXPECT_EQ(answerer.Pending(), 0u);
}

// Where another issuer's certificate carries the same serial, the thumbprint names the one to replace,
// whichever the token lists last; a thumbprint no certificate of the token has names none.
TEST_F(RenewalPagesTest, TheOldThumbprintNamesTheCertificateWhereTwoIssuersShareItsSerial) {
  const testpki::TestCa otherCa("KW Other CA", 1024);
  const tokenbed::KeyPairOnToken namesake =
      bed.AddKeyPair(token, {.subject = {{"CN", "Namesake"}}, .certificateSerialHex = "0A1B2C",
                             .containerName = "namesake", .issuer = &otherCa});
  const auto thumbprintOf = [](const X509* certificate) {
    return Utf8ToWide(GetCertThumbprint(testpki::ToDer(certificate)));
  };
  const struct {
    std::wstring thumbprint;
    std::vector<std::wstring> containers;  // any of them
  } cases[] = {{thumbprintOf(a.certificate.get()), {L"holder-a"}},
               {thumbprintOf(namesake.certificate.get()), {L"namesake"}},
               {L"AA11", {L""}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.thumbprint));
    PreparedRenewal renewal = Renewal(RENEWAL, L"PERSONAL", L"CN=A, ST=HN", L"0a1b2c");
    renewal.thumbprintOldCert = c.thumbprint;
    std::wstring container = L"(not shown)";
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog&) {
      container = confirmReq.m_strOldContainer;
      return IDCANCEL;
    });
    EXPECT_EQ(RunRenewal(renewal), IDCANCEL);
    EXPECT_NE(std::find(c.containers.begin(), c.containers.end(), container), c.containers.end())
        << WideToUtf8(container);
  }
}

// The certificate the service named by thumbprint is gone from the token, and another certificate carries
// its serial: of another authority, of one that took the service CA's common name, or of the service's
// own CA (a renewal that kept the serial). None is the one to replace, however the token lists its
// objects: the page names none, no key is kept for its request (the container is empty), and its view
// button opens nothing. Confirmed all the same, with a new key pair or the old key, the request does not
// start: "184=", and no key is made or used.
TEST_F(RenewalPagesTest, ACertificateWithTheSerialOfOneGoneIsNotTheOneToReplace) {
  const testpki::TestCa otherCa("KW Other CA", 1024);
  const testpki::TestCa namesakeCa({{"C", "XX"}, {"O", "Other"}, {"CN", "ZEL Test CA"}}, 1024);
  const ossl::PKey goneKey = testpki::MakeRsaKey(1024);
  const struct {
    const char* name;
    const testpki::TestCa* issuer;
    std::string serialHex;
  } strangers[] = {{"another CA", &otherCa, "0C0D0E"},
                   {"a namesake CA", &namesakeCa, "0C0D0F"},
                   {"the service's CA", &bed.ca(), "0C0D10"}};
  const std::pair<const char*, tokenbed::ListOrder> orders[] = {
      {"as SoftHSM2 lists", tokenbed::ListOrder::kSoftHsm},
      {"by CKA_ID", tokenbed::ListOrder::kByIdAscending},
      {"by CKA_ID descending", tokenbed::ListOrder::kByIdDescending}};
  const auto keyObjects = [this] {
    std::size_t keys = 0;
    for (const tokenbed::ObjectView& object : bed.Objects(token)) keys += object.objectClass != CKO_CERTIFICATE;
    return keys;
  };
  for (const auto& stranger : strangers) {
    SCOPED_TRACE(stranger.name);
    testpki::CertificateOptions options;
    options.serialHex = stranger.serialHex;
    const ossl::X509Ptr gone = bed.ca().Issue(goneKey.get(), {{"CN", "Holder Gone"}}, options);
    bed.AddKeyPair(token, {.subject = {{"CN", "Stranger"}}, .certificateSerialHex = stranger.serialHex,
                           .containerName = "stranger", .issuer = stranger.issuer});
    for (const auto& [orderName, order] : orders) {
      for (const bool newKeyPair : {false, true}) {
        SCOPED_TRACE(std::string(orderName) + (newKeyPair ? ", a new key pair" : ", the old key"));
        bed.ListInOrder(order);
        // A subject the request could go out with.
        PreparedRenewal renewal =
            Renewal(RENEWAL, L"PERSONAL", L"CN=A, 0.9.2342.19200300.100.1.1=CMND:012345678, ST=HN, C=VN",
                    Utf8ToWide(stranger.serialHex));
        renewal.thumbprintOldCert = Utf8ToWide(GetCertThumbprint(testpki::ToDer(gone.get())));
        renewal.generateNewKeyPair = newKeyPair;
        const std::size_t keysBefore = keyObjects();
        std::wstring container = L"(not shown)";
        bool named = true;
        bool started = true;
        ModalAnswerer answerer;
        answerer
            .Then([&](wxDialog&) {
              container = confirmReq.m_strOldContainer;
              named = confirmReq.m_oldCertificate != nullptr;
              confirmReq.SendCommand(kViewOldCertificate);  // a viewer would fail the test in the answerer
              confirmReq.SendCommand(IDOK);
              started = confirmReq.m_run.IsGoingOn();
              return IDCANCEL;
            })
            .Answer(IDOK);
        EXPECT_EQ(RunRenewal(renewal), IDCANCEL);
        EXPECT_EQ(container, L"");
        EXPECT_FALSE(named);
        EXPECT_FALSE(started);
        ASSERT_EQ(answerer.Seen().size(), 2u);
        EXPECT_EQ(answerer.Seen()[1].text, LangText(L"184="));
        EXPECT_EQ(keyObjects(), keysBefore);
      }
    }
  }
  EXPECT_EQ(LogCount("The prepared request does not start: the certificate to be replaced is not on the token"), 18);
}

TEST_F(RenewalPagesTest, EveryShowTakesItsRequestAloneAndAnUnmatchedSerialOpensNothing) {
  PreparedRenewal first = Renewal(RENEWAL, L"PERSONAL", L"CN=A, ST=HN", L"0a1b2c");
  first.profileName = L"Profile A";
  first.thumbprintOldCert = Utf8ToWide(GetCertThumbprint(testpki::ToDer(a.certificate.get())));
  first.email = L"a@example.vn";
  first.phone = L"0901";
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    EXPECT_EQ(confirmReq.m_strOldContainer, L"holder-a");
    EXPECT_EQ(ListRows(confirmReq).at(0), (std::pair<std::wstring, std::wstring>{Text(L"818="), L"Profile A"}));
    return IDCANCEL;
  });
  EXPECT_EQ(RunRenewal(first), IDCANCEL);

  struct Shown {
    std::wstring container, thumbprint, email, phone;
    Rows rows;
  };
  // A second request, and the view button pressed on it: only a certificate of its serial opens.
  const auto second = [&](const std::wstring& oldSerial, bool viewerOpens) {
    Shown shown;
    answerer.Then([&](wxDialog&) {
      shown = {confirmReq.m_strOldContainer, confirmReq.m_strOldThumbprint, confirmReq.m_strEmail,
               confirmReq.m_strPhone, ListRows(confirmReq)};
      confirmReq.SendCommand(kViewOldCertificate);
      return IDCANCEL;
    });
    if (viewerOpens) answerer.Answer(wxID_OK);
    EXPECT_EQ(RunRenewal(Renewal(RENEWAL, L"PERSONAL", L"CN=B, ST=HN", oldSerial)), IDCANCEL);
    return shown;
  };
  const Shown forB = second(L"3d4e5f", true);
  EXPECT_EQ(forB.container, L"holder-b");
  EXPECT_EQ(forB.thumbprint, L"");
  EXPECT_EQ(forB.email, L"");
  EXPECT_EQ(forB.phone, L"");
  EXPECT_EQ(forB.rows, (Rows{{Required(L"326="), L"B"}, {Text(L"235="), L"HN"}}));

  // An unexpected viewer would fail the test in the answerer.
  const Shown unmatched = second(L"0c0d", false);
  EXPECT_EQ(unmatched.container, L"");
  EXPECT_EQ(answerer.Seen().size(), 4u);
}

TEST_F(RenewalPagesTest, AnUnreadableTokenSerialIsLoggedAndThePageShowsAllTheSame) {
  bed.InjectFailure({.call = "C_GetTokenInfo", .code = CKR_DEVICE_ERROR});
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    EXPECT_EQ(confirmReq.m_strTokenSerial, L"");
    EXPECT_EQ(confirmReq.m_strOldContainer, L"holder-a");
    return IDCANCEL;
  });
  EXPECT_EQ(RunRenewal(Renewal(RENEWAL, L"PERSONAL", L"CN=A, ST=HN", L"0A1B2C")), IDCANCEL);
  EXPECT_EQ(LogCount("C_GetTokenInfo failed. rv= 0x00000030"), 1);
}

// A read of the token's certificates that fails part way names nothing, also when the certificate to be
// replaced was read before the failure: wherever the read fails, and however the token lists them.
TEST_F(RenewalPagesTest, AReadOfTheTokensCertificatesThatFailsPartWayNamesNone) {
  const std::pair<const char*, tokenbed::ListOrder> orders[] = {
      {"by CKA_ID", tokenbed::ListOrder::kByIdAscending}, {"by CKA_ID descending", tokenbed::ListOrder::kByIdDescending}};
  for (const auto& [orderName, order] : orders) {
    bed.ListInOrder(order);
    bool failed = true;
    for (unsigned after = 0; failed; ++after) {
      SCOPED_TRACE(std::string(orderName) + ", failing after " + std::to_string(after) + " attribute reads");
      bed.InjectFailure({.call = "C_GetAttributeValue", .code = CKR_DEVICE_ERROR, .after = after});
      bool named = true;
      std::size_t listed = 0;
      ModalAnswerer answerer;
      answerer.Then([&](wxDialog&) {
        named = confirmReq.m_oldCertificate != nullptr || !confirmReq.m_strOldContainer.empty();
        listed = confirmReq.m_certificates.size();
        return IDCANCEL;
      });
      EXPECT_EQ(RunRenewal(Renewal(RENEWAL, L"PERSONAL", L"CN=A, ST=HN", L"0a1b2c")), IDCANCEL);
      // A failure left over: the read got through whole before it, and named A.
      failed = bed.PendingFailures().empty();
      bed.ClearFailures();
      EXPECT_EQ(named, !failed);
      EXPECT_EQ(listed, failed ? 0u : 2u);
    }
  }
}

// While a run goes on, the holder's ways out wait and a second start is refused; the token's removal
// (the main window's OnBnClickedCancel) still ends the page. The next showing starts with no run, and
// what an earlier showing's run hands back through its window never reaches it.
TEST_F(RenewalPagesTest, ThePageWaitsForItsRunButTheRemovalEndsIt) {
  CDialog::WindowHandle firstShowing;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    firstShowing = confirmReq.GetWindowHandle();
    EXPECT_TRUE(confirmReq.m_run.Begin());
    EXPECT_FALSE(confirmReq.IsItemEnabled(IDOK));
    EXPECT_FALSE(confirmReq.m_run.Begin()) << "a second run is refused";
    gui_test::PressKey(confirmReq.GetDlgItem(kRequestList), WXK_ESCAPE);
    confirmReq.SendCommand(IDCANCEL);
    dialog.Close();
    gui_test::PumpEvents();
    EXPECT_TRUE(dialog.IsModal()) << "Cancel, Escape and the close box wait for the run";
    confirmReq.OnBnClickedCancel();
    return gui_test::kLeaveAsEnded;
  });
  EXPECT_EQ(RunRenewal(Renewal(RENEWAL, L"PERSONAL", L"CN=A, ST=HN", L"0a1b2c")), IDCANCEL);

  answerer.Then([&](wxDialog& dialog) {
    EXPECT_FALSE(confirmReq.m_run.IsGoingOn());
    EXPECT_TRUE(confirmReq.IsItemEnabled(IDOK));
    EXPECT_TRUE(confirmReq.m_run.Begin());
    firstShowing.Post([](CDialog& page) { static_cast<CConfirmReq&>(page).m_run.End(); });
    gui_test::PumpEvents();
    EXPECT_TRUE(confirmReq.m_run.IsGoingOn()) << "the earlier showing's run ended this one's";
    confirmReq.m_run.End();
    EXPECT_TRUE(confirmReq.IsItemEnabled(IDOK));
    gui_test::PressKey(confirmReq.GetDlgItem(kRequestList), WXK_ESCAPE);
    EXPECT_TRUE(gui_test::PumpUntil([&] { return !dialog.IsModal(); }));
    return gui_test::kLeaveAsEnded;
  });
  EXPECT_EQ(RunRenewal(Renewal(RENEWAL, L"PERSONAL", L"CN=A, ST=HN", L"0a1b2c")), IDCANCEL);
}

TEST_F(RenewalPagesTest, ThePromptShowsItsTextIgnoresEscapeAndAsksForThePinOnEveryShow) {
  CompensationRenewal values;
  values.message = L"Chứng thư số của Công ty A && B\nSố: 0a1b2c\nHết hạn\nGia hạn?\nNhập PIN";
  values.oldSerialNumber = L"0a1b2c";
  values.sessionId = L"S-9";
  values.endpoint = "https://ws.example/TokenService/TokenWS";
  values.keySize = 2048;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    const std::wstring shown = ui::RemovePrefixMarks(autoRenew.GetDlgItemText(kPromptText));
    EXPECT_NE(shown.find(L"Công ty A & B\n"), std::wstring::npos) << WideToUtf8(shown);
    gui_test::PressKey(autoRenew.GetDlgItem(kPin), WXK_ESCAPE);
    gui_test::PumpEvents();
    EXPECT_TRUE(dialog.IsModal()) << "Escape is swallowed";
    gui_test::TypeText(autoRenew.GetDlgItem(kPin), "1234");
    EXPECT_EQ(autoRenew.GetDlgItemText(kPin), L"1234");
    autoRenew.m_strTokenSerial = L"set by the run";
    // A run going on: the close command waits, the token's removal (OnCancel) ends the prompt.
    EXPECT_TRUE(autoRenew.m_run.Begin());
    EXPECT_FALSE(autoRenew.m_run.Begin());
    EXPECT_FALSE(autoRenew.IsItemEnabled(IDOK));
    dialog.Close();
    gui_test::PumpEvents();
    EXPECT_TRUE(dialog.IsModal()) << "the close command waits for the run";
    autoRenew.OnCancel();
    return gui_test::kLeaveAsEnded;
  });
  EXPECT_EQ(RunCompensation(values), IDCANCEL);

  answerer.Then([&](wxDialog& dialog) {
    EXPECT_EQ(autoRenew.GetDlgItemText(kPin), L"");
    EXPECT_EQ(autoRenew.m_strTokenSerial, L"");
    EXPECT_FALSE(autoRenew.m_run.IsGoingOn());
    EXPECT_TRUE(autoRenew.IsItemEnabled(IDOK));
    dialog.Close();
    EXPECT_TRUE(gui_test::PumpUntil([&] { return !dialog.IsModal(); }));
    return gui_test::kLeaveAsEnded;
  });
  EXPECT_EQ(RunCompensation(values), IDCANCEL);
}

// OK with an empty PIN starts the run, which asks for a PIN of the token's length and leaves the prompt
// open for another try.
TEST_F(RenewalPagesTest, OkWithAnEmptyPinStartsTheRunThatAsksForAPinOfTheTokensLength) {
  CK_TOKEN_INFO info{};
  {
    TokenLock lock;
    ASSERT_EQ(P11GetTokenInfo(&info), 1);
  }
  ASSERT_GT(info.ulMinPinLen, 0u);
  CompensationRenewal values;
  values.message = L"Gia hạn?";
  values.oldSerialNumber = L"0a1b2c";
  values.sessionId = L"S-9";
  values.endpoint = "https://127.0.0.1:9/TokenService/TokenWS";
  values.keySize = 2048;
  ModalAnswerer answerer;
  answerer
      .Then([&](wxDialog& dialog) {
        EXPECT_EQ(autoRenew.GetDlgItemText(kPin), L"");
        autoRenew.SendCommand(IDOK);
        EXPECT_TRUE(autoRenew.m_run.IsGoingOn());
        EXPECT_TRUE(gui_test::PumpUntil([&] { return !autoRenew.m_run.IsGoingOn(); }));
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_TRUE(autoRenew.IsItemEnabled(IDOK));
        autoRenew.OnCancel();
        return gui_test::kLeaveAsEnded;
      })
      .Answer(IDOK);
  EXPECT_EQ(RunCompensation(values), IDCANCEL);
  ASSERT_EQ(answerer.Seen().size(), 2u);
  EXPECT_EQ(answerer.Seen()[1].text, LangFormat(lang_format::kPinLengthBounds, static_cast<int>(info.ulMinPinLen),
                                                static_cast<int>(info.ulMaxPinLen)));
}

// The synchronisation with the main window's pages, on a token that holds one certificate only: one of a
// CA of another authority that took the service CA's common name, with the serial that the service's
// queued renewal and compensation name. The service's profile sets name its CA by that common name; its
// records list no certificate of the token. Its CAs are not known, so the serial names nothing, however
// the token lists its objects: no page opens to name the certificate or request on its key, and nothing
// is sent.
class NamesakeOnlyTest : public RenewalPagesTest {
 protected:
  void SetUp() override {
    token = bed.CreateToken();
    namesake = bed.AddKeyPair(token, {.subject = {{"CN", "Namesake"}}, .certificateSerialHex = "0C0D0F",
                                      .containerName = "namesake", .issuer = &namesakeCa});
    LoadAndOpenSession();
    environment.Set("ServiceNamespace", service.serviceNamespace());
    const auto caBundle = environment.dir() / "service-ca.pem";
    testing_support::WriteFile(caBundle, service.caCertificatePem());
    environment.Set("CaBundlePath", caBundle.string());
  }

  const testpki::TestCa namesakeCa{{{"C", "XX"}, {"O", "Other"}, {"CN", "ZEL Test CA"}}, 1024};
  tokenbed::KeyPairOnToken namesake;
  testsvc::LoopbackService service{testsvc::LoopbackService::Options{"http://tokenws.namesake.test/"}};
};

TEST_F(NamesakeOnlyTest, TheSynchronisationOpensNoPageForIt) {
  ws::CertificateRequest renewal;
  renewal.type = L"RENEWAL";
  renewal.requestId = 611;
  renewal.sessionId = L"S-611";
  renewal.certType = L"PERSONAL";
  renewal.subjectDn = L"CN=A, 0.9.2342.19200300.100.1.1=CMND:012345678, ST=HN, C=VN";
  renewal.oldSerialNumber = L"0c0d0f";
  renewal.certificationProfileId = 5;
  renewal.keysize = 2048;
  ws::CertificateRequest compensation = renewal;
  compensation.type = L"COMPENSATION";
  compensation.requestId = 612;
  ws::TokenWsResponse queued;
  queued.certificateRequests = {renewal, compensation};
  ws::TokenWsResponse profiles;
  profiles.certificationProfilesAndCAs.emplace().certificationProfiles.emplace_back().caName = L"ZEL Test CA";
  service.SetDefault(ws::Operation::GetCertificationProfilesAndCAs, testsvc::Answer::Accepted(profiles));
  const std::pair<const char*, tokenbed::ListOrder> orders[] = {
      {"as SoftHSM2 lists", tokenbed::ListOrder::kSoftHsm},
      {"by CKA_ID", tokenbed::ListOrder::kByIdAscending},
      {"by CKA_ID descending", tokenbed::ListOrder::kByIdDescending}};
  for (const auto& [orderName, order] : orders) {
    SCOPED_TRACE(orderName);
    bed.ListInOrder(order);
    service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(queued));
    synctest::RecordingUi host;
    const ModalAnswerer answerer;  // any page that opens fails the test
    const TokenSyncInputs inputs{Utf8ToWide(token.serial), service.endpoint(), ReadTokenCertificateList()};

    FromWorker([&] { return RunTokenSync(inputs, host, runner); });

    EXPECT_TRUE(answerer.Seen().empty());
  }
  EXPECT_EQ(bed.KeyObjectsOf(token, namesake), 2);
  EXPECT_TRUE(service.requests(ws::Operation::SendCsr).empty());
  EXPECT_TRUE(service.requests(ws::Operation::SetStatusInfo).empty());
  EXPECT_EQ(service.requests(ws::Operation::GetCertificateTypes).size(), 3u);  // once a run
}

}  // namespace
