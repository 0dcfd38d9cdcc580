// The issued-certificate check shows the facts of a certificate that the service's desk issued for a
// request made on the test-bed token, opens the viewer on it, and ends as cancelled when its host
// closes it.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>

#include <atomic>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/base64.h"
#include "core/lang_text.h"
#include "pages/certs/confirm_cert_info.h"
#include "pages/page_frame.h"
#include "platform/text_convert.h"
#include "testbed/service/certificate_desk.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_capture.h"
#include "tests/token/token_layer_test.h"
#include "token/csp_keys.h"
#include "token/csp_request.h"
#include "ui/certificate_viewer.h"

namespace {

using gui_test::ModalAnswerer;
using Rows = std::vector<std::pair<std::wstring, std::wstring>>;

// Control ids of the dialog's facts list and its View button, looked up with GetItem and pressed
// with SendCommand.
constexpr int kFacts = 2142;
constexpr int kViewCertificate = 2144;

// Reads each list row as a pair of its first and second columns, in list order; a dialog without
// the list gives no rows instead of failing.
Rows ListRows(const CConfirmCertInfo& dialog) {
  Rows rows;
  const auto* list = dialog.GetItem<wxListCtrl>(kFacts);
  if (!list) return rows;
  for (long i = 0; i < list->GetItemCount(); ++i) {
    rows.emplace_back(list->GetItemText(i, 0).ToStdWstring(), list->GetItemText(i, 1).ToStdWstring());
  }
  return rows;
}

// Starts logged in to the token; each test sets the dialog's fields, then runs it modally while a
// ModalAnswerer acts for the user.
class ConfirmCertFactsTest : public LoggedInTokenTest {
 protected:
  // The service's answer for a request made on the token: the certificate as base64 of its DER.
  std::wstring IssueForRequestOnToken(const std::wstring& subject) {
    // The key pair is made on the token first because the request is signed for that container; an
    // empty result fails the check but the method goes on.
    const std::wstring container = CspGenerateKeyPair(1024);
    EXPECT_FALSE(container.empty());
    const std::wstring csr = CspCreateCsr(subject, container);
    EXPECT_FALSE(csr.empty());
    // Keeps the desk's certificate in issued so that tests can check the shown serial and the
    // viewer's PEM against it.
    const std::optional<testsvc::IssuedCertificate> certificate = desk.IssueForCsr(csr, 0);
    if (!certificate) {
      ADD_FAILURE() << "the desk issued nothing";
      return {};
    }
    issued = *certificate;
    return BinaryToBase64W(certificate->der);
  }

  // Runs the dialog and hands its rows to the check, then leaves it as cancelled.
  Rows RowsShown(const std::wstring& customerType) {
    // The rows are read inside the answer, while the dialog is running, and the answer's IDCANCEL
    // ends the run.
    Rows rows;
    dialog.m_strCustomerType = customerType;
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& shown) {
      rows = ListRows(dialog);
      gui_test::SaveScreenshot(&shown, "confirm_cert_info_" + WideToUtf8(customerType));
      return IDCANCEL;
    });
    // Any result other than IDCANCEL means the dialog ended by some other path than the answer.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    return rows;
  }

  static std::wstring Text(const wchar_t* key) { return LangText(key); }

  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow};
  testsvc::CertificateDesk desk{bed.ca()};
  testsvc::IssuedCertificate issued;
  CConfirmCertInfo dialog;
};

TEST_F(ConfirmCertFactsTest, TheRowsOfEachCustomerTypeInTheirOrder) {
  dialog.m_nRequestType = ISSUE;
  dialog.m_strCertificate = IssueForRequestOnToken(
      L"CN=Nguyễn Văn An, OID.0.9.2342.19200300.100.1.1=CMND:012 345 678, "
      L"OID.0.9.2342.19200300.100.1.1=MST:0101, O=ZEL, OU=IT, T=Dev, L=Cầu Giấy, S=Hà Nội, "
      L"E=an@zel.vn, Phone=0901 234, C=VN");
  ASSERT_FALSE(dialog.m_strCertificate.empty());
  // The serial row, always last, shows the issued serial's hex as it stands.
  const std::wstring serial = Utf8ToWide(issued.serialHex);

  // In this subject, the MST value shows as "0101" while the CMND value gets no row, and the phone
  // "0901 234" comes out as "0901234".
  const Rows personal = RowsShown(L"PERSONAL");
  ASSERT_EQ(personal.size(), 9u);
  EXPECT_EQ(personal[0], (std::pair{Text(L"326="), std::wstring(L"Nguyễn Văn An")}));
  EXPECT_EQ(personal[1], (std::pair{Text(L"337="), std::wstring(L"0101")}));
  EXPECT_EQ(personal[2], (std::pair{Text(L"195="), std::wstring(L"an@zel.vn")}));
  EXPECT_EQ(personal[3], (std::pair{Text(L"221="), std::wstring(L"0901234")}));
  EXPECT_EQ(personal[4].first, Text(L"247="));
  // Only the label and the +07:00 ending of this value are checked.
  EXPECT_TRUE(personal[4].second.ends_with(L"+07:00"));
  EXPECT_EQ(personal[5].first, Text(L"248="));
  EXPECT_EQ(personal[6], (std::pair{Text(L"234="), std::wstring(L"Cầu Giấy")}));
  EXPECT_EQ(personal[7], (std::pair{Text(L"235="), std::wstring(L"Hà Nội")}));
  EXPECT_EQ(personal[8], (std::pair{Text(L"192="), serial}));

  std::vector<std::wstring> staffLabels;
  // A lower-case "staff" is given here, and it gets 13 rows, against 9 for "PERSONAL".
  for (const auto& row : RowsShown(L"staff")) staffLabels.push_back(row.first);
  EXPECT_EQ(staffLabels, (std::vector<std::wstring>{Text(L"326="), Text(L"330="), Text(L"195="), Text(L"221="),
                                                   Text(L"247="), Text(L"248="), Text(L"246="), Text(L"328="),
                                                   Text(L"329="), Text(L"337="), Text(L"234="), Text(L"235="),
                                                   Text(L"192=")}));

  // Any other name, and none, read as an enterprise.
  for (const wchar_t* type : {L"ENTERPRISE", L"GOVERNMENT", L""}) {
    // The enterprise layout has 11 rows, and its fourth row holds the MST value "0101".
    const Rows rows = RowsShown(type);
    std::vector<std::wstring> labels;
    for (const auto& row : rows) labels.push_back(row.first);
    EXPECT_EQ(labels, (std::vector<std::wstring>{Text(L"327="), Text(L"328="), Text(L"329="), Text(L"337="),
                                                 Text(L"195="), Text(L"221="), Text(L"247="), Text(L"248="),
                                                 Text(L"234="), Text(L"235="), Text(L"192=")}))
        << type;
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[3].second, L"0101") << type;
  }
}

TEST_F(ConfirmCertFactsTest, RowsWithoutAValueAreLeftOut) {
  // The CMND entry has an empty value and C=VN has no row of its own, so only the name, the two
  // rows 247= and 248= and the serial remain.
  dialog.m_strCertificate = IssueForRequestOnToken(L"CN=An, OID.0.9.2342.19200300.100.1.1=CMND:, C=VN");
  const Rows rows = RowsShown(L"PERSONAL");
  std::vector<std::wstring> labels;
  for (const auto& row : rows) labels.push_back(row.first);
  EXPECT_EQ(labels, (std::vector<std::wstring>{Text(L"326="), Text(L"247="), Text(L"248="), Text(L"192=")}));
}

TEST_F(ConfirmCertFactsTest, TheViewButtonOpensTheViewerOnTheCertificate) {
  dialog.m_strCustomerType = L"PERSONAL";
  // The base64 is wrapped in PEM armour with CRLF breaks; the viewer's PEM is compared with
  // OpenSSL's PEM of the issued DER, so the armour given here must not change what the viewer
  // shows.
  dialog.m_strCertificate = L"-----BEGIN CERTIFICATE-----\r\n" + IssueForRequestOnToken(L"CN=An, C=VN") +
                            L"\r\n-----END CERTIFICATE-----\r\n";
  std::wstring viewerTitle;
  std::wstring viewerPem;
  ModalAnswerer answerer;
  // The first answer presses View while the confirm dialog runs, and the viewer's modal run is
  // handled by the second answer. Only after that does the first answer return IDCANCEL; Pending
  // of 0 shows both answers were used.
  answerer
      .Then([&](wxDialog&) {
        dialog.SendCommand(kViewCertificate);
        return IDCANCEL;
      })
      .Then([&](wxDialog& viewer) {
        viewerTitle = viewer.GetTitle().ToStdWstring();
        gui_test::SaveScreenshot(&viewer, "certificate_viewer");
        if (auto* shown = dynamic_cast<ui::CertificateViewer*>(&viewer)) viewerPem = shown->GetPem();
        return wxID_OK;
      });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(viewerTitle, LangText(L"841="));
  const std::string expectedPem = testpki::ToPem(testpki::CertificateFromDer(issued.der).get());
  EXPECT_EQ(viewerPem, Utf8ToWide(expectedPem));
  EXPECT_EQ(answerer.Pending(), 0u);
}

TEST_F(ConfirmCertFactsTest, TextThatIsNoCertificateGivesAnEmptyListAndNoViewer) {
  dialog.m_strCustomerType = L"PERSONAL";
  // A base64 text that reads as no certificate.
  dialog.m_strCertificate = L"bm90IGEgY2VydGlmaWNhdGU=";
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    EXPECT_TRUE(ListRows(dialog).empty());
    // No viewer opens: the answerer would report an unexpected window.
    dialog.SendCommand(kViewCertificate);
    return IDCANCEL;
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Each failed read of the text as a certificate logs once; two are expected here, one for the
  // list and one for View, and Seen of 1 shows that View opened no window.
  EXPECT_EQ(LogCount("Failed to create \"CER\" file certificate context."), 2);
  EXPECT_EQ(answerer.Seen().size(), 1u);
}

TEST_F(ConfirmCertFactsTest, TheHostsCloseEndsARunFromAWorkerAsCancelled) {
  dialog.m_strCustomerType = L"PERSONAL";
  dialog.m_strCertificate = IssueForRequestOnToken(L"CN=An, C=VN");
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    // CancelIfOpen ends the run started on the host thread, and kLeaveAsEnded keeps the answerer
    // from closing the dialog itself.
    pages::CancelIfOpen(dialog);
    return gui_test::kLeaveAsEnded;
  });
  // 0 stands for "not finished yet", so the pump waits for any non-zero result before joining the
  // thread.
  std::atomic<int> result{0};
  std::thread host([&] { result = dialog.DoModal(); });
  EXPECT_TRUE(gui_test::PumpUntil([&] { return result.load() != 0; }));
  host.join();
  EXPECT_EQ(result.load(), IDCANCEL);
  // The host's cancel leaves no window behind, not just an ended run.
  EXPECT_FALSE(dialog.IsWindow());
}

}  // namespace
