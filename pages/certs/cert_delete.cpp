/*
 * Lists the token's certificates, shows the chosen one's details and the contacts the service
 * holds for it, and deletes it on a page worker. OnShowWindow reads the token into index-aligned
 * lists (certificates, serial texts, thumbprints, container names, contact records), then asks the
 * service for contacts; the answer replaces m_customerInfos and refreshes the shown row. Delete
 * copies the endpoint, the token serial, the chosen certificate's DER and thumbprint, and a random
 * code into a shared CertificateDeletion. PageDeletionHost carries the deletion's messages and
 * code prompt to the page. When the run ends, the page reads the token again if the certificate
 * went, then closes or returns to choosing.
 */
#include "pages/certs/cert_delete.h"

#include <memory>
#include <optional>
#include <utility>

#include "core/lang_text.h"
#include "flows/certificate_deletion.h"
#include "flows/contact_records.h"
#include "flows/request_info.h"
#include "flows/token_certificates.h"
#include "pages/page_frame.h"
#include "pages/service_request.h"
#include "pages/subscriber/certificate_rows.h"
#include "platform/text_convert.h"
#include "token/certificate_facts.h"
#include "token/random_text.h"
#include "ui/certificate_viewer.h"
#include "ui/combo_box.h"
#include "ui/message_box.h"
#include "ui/page_worker.h"
#include "ui/ui_bridge.h"

namespace {
constexpr int kTitle = 2146;
constexpr int kCertificateLabel = 2173;
constexpr int kCertificate = 2174;
constexpr int kContactGroup = 1225;
constexpr int kPhoneLabel = 2171;
constexpr int kEmailLabel = 2172;
constexpr int kPhone = 2157;
constexpr int kEmail = 2158;
constexpr int kConfirmCheck = 2175;
constexpr int kDelete = 2159;
constexpr int kCancel = 2160;
constexpr int kViewCertificate = 2144;
const pages::ReadOnlyRowIds kRows = {{2161, 2162, 2163, 2164, 2165, 2166, 2167, 2168, 2169, 2170},
                                     {2147, 2148, 2149, 2150, 2151, 2152, 2153, 2154, 2155, 2156}};

// Calls under the wait window neither log their failures nor show refusals themselves.
constexpr ws::Reporting kQuiet{.logFailure = false, .showRefusal = false};

// The deletion's messages and code prompt on the page while its window lives. Once the certificate has
// left the token, the messages that tell how the deletion ended go over the main window when the page
// has closed meanwhile.
class PageDeletionHost : public CertificateDeletionHost {
 public:
  PageDeletionHost(CDialog::WindowHandle window, std::function<void()> onRemoved)
      : m_window(std::move(window)), m_onRemoved(std::move(onRemoved)) {}

  void ShowError(const std::wstring& text) override { Show(text, MB_ICONERROR); }
  void ShowInformation(const std::wstring& text) override { Show(text, MB_ICONINFORMATION); }
  void ShowNotice(const std::wstring& html) override { Show(html, MB_ICONINFORMATION); }
  void SessionLoggedOut() override {}

  // The prompt runs modally on the UI thread while the worker waits. The result is nullopt when
  // the window is gone, since the lambda never runs, or when the answer is not IDOK.
  std::optional<SecretText> AskForCode() override {
    std::optional<SecretText> code;
    m_window.RunAndWait([&code](CDialog& page) {
      CPassword& prompt = static_cast<CCertDelete&>(page).m_codePrompt;
      prompt.m_strPrompt = LangText(L"355=");
      const int answer = prompt.DoModal();
      // The typed text is moved out of the prompt whatever the answer, so the prompt's field is
      // left empty even on Cancel.
      SecretText typed(std::exchange(prompt.m_strPassword, std::wstring()));
      if (answer == IDOK) code.emplace(std::move(typed));
    });
    return code;
  }

  ws::CallResult CallWhileWaiting(ws::ServiceContext& service, ws::Operation operation,
                                  const ws::TokenWsRequest& request) override {
    return pages::CallUnderWaitWindow(service, operation, request, kQuiet, 50);
  }

  void CertificateRemoved() override {
    // Set before the callback runs, so Show can fall back to the main window from then on.
    m_certificateGone = true;
    if (m_onRemoved) m_onRemoved();
  }

 private:
  void Show(const std::wstring& text, unsigned icon) {
    // When the page's window takes the message, that is all. Otherwise the message goes over the
    // main window, with no owner, but only after the certificate has left the token; earlier
    // messages for a closed page are dropped.
    if (m_window.RunAndWait([&text, icon](CDialog& page) { page.MessageBox(text, LangText(L"90="), icon); })) return;
    if (m_certificateGone) ui::RunOnUiAndWait([&] { ui::MessageBox(nullptr, text, LangText(L"90="), icon); });
  }

  CDialog::WindowHandle m_window;
  std::function<void()> m_onRemoved;
  bool m_certificateGone = false;
};

}  // namespace

CCertDelete::CCertDelete() : CPopupDialog(2145) {
  OnNotify(kCertificate, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangeCertificate(); });
  OnCommand(kConfirmCheck, [this] { OnBnClickedConfirmCheck(); });
  OnCommand(kDelete, [this] { OnBnClickedDelete(); });
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  OnCommand(kViewCertificate, [this] { OnBnClickedViewCert(); });
  SetCancelLikeButtons({kCancel});
  UseFlatEdits({2147, 2148, 2149, 2150, 2151, 2152, 2153, 2154, 2155, 2156, kPhone, kEmail});
}

bool CCertDelete::OnInitDialog() {
  SetWindowText(LangText(L"12="));
  SetItemFont(kTitle, pages::PointFont(14, 700));
  pages::SetItemsFont(*this,
                      {2173, 2161, 2162, 2163, 2164, 2165, 2166, 2167, 2168, 2169, 2170, 2175,
                       2147, 2148, 2149, 2150, 2151, 2152, 2153, 2154, 2155},
                      pages::PointFont(14, 400));
  SetDlgItemLangText(kTitle, L"12=");
  SetDlgItemLangText(kCertificateLabel, L"192=");
  int label = kRows.labels.front();
  // Walks the ten label ids upward from the first: 2161 gets "327=", and so on up to 2168 with
  // "248=". The two empty keys blank 2169 and 2170. This relies on the label ids being
  // consecutive.
  for (const wchar_t* key : {L"327=", L"328=", L"329=", L"332=", L"195=", L"221=", L"247=", L"248=", L"", L""}) {
    SetDlgItemText(label++, *key ? LangText(key) : std::wstring());
  }
  SetDlgItemLangText(kContactGroup, L"291=");
  SetDlgItemText(kPhoneLabel, pages::RequiredLabel(L"303="));
  SetDlgItemText(kEmailLabel, pages::RequiredLabel(L"304="));
  SetDlgItemLangText(kConfirmCheck, L"808=");
  SetDlgItemLangText(kDelete, L"82=");
  SetDlgItemLangText(kCancel, L"156=");
  SetDlgItemLangText(kViewCertificate, L"805=");
  // Delete stays off until the confirmation box is ticked.
  EnableItem(kDelete, false);
  m_bDeleting = false;
  ScaleFromTemplate();
  return true;
}

void CCertDelete::OnShowWindow(bool show) {
  if (!show) return;
  pages::ShowTitle(*this, kTitle, L"12=");
  // Read first, so the contact request names this token.
  m_strTokenSerial = pages::ReadTokenSerial();
  ReadToken();
  SetDlgItemText(kPhone, L"");
  SetDlgItemText(kEmail, L"");
  // With no certificates there is nothing to ask the service about, and the choice and Delete stay
  // off.
  if (m_certs.empty()) {
    EnableItem(kCertificate, false);
    EnableItem(kDelete, false);
    return;
  }
  GetCustomerInfoThread();
}

void CCertDelete::ReadToken() {
  // All five lists are rebuilt together in the token's order, so index i names the same
  // certificate in each list and in the combo.
  m_certs.clear();
  m_containerNames.clear();
  m_serialTexts.clear();
  m_thumbprints.clear();
  m_customerInfos.clear();
  for (TokenCertificate& entry : ReadTokenCertificateList()) {
    const CertificateFacts facts = ReadCertificateFacts(*entry.certificate);
    // Each record starts with only the serial text and thumbprint; these are what the contact
    // request sends.
    ws::CustomerInfo record;
    record.serialNumber = facts.SerialUpper();
    record.thumbprint = Utf8ToWide(facts.thumbprint);
    m_serialTexts.push_back(*record.serialNumber);
    m_thumbprints.push_back(*record.thumbprint);
    m_customerInfos.push_back(std::move(record));
    m_containerNames.push_back(std::move(entry.containerName));
    m_certs.push_back(std::move(entry.certificate));
  }
  auto* combo = GetItem<CComboBox>(kCertificate);
  if (!combo) return;
  combo->ResetContent();
  for (std::size_t i = 0; i < m_serialTexts.size(); ++i) combo->InsertString(static_cast<int>(i), m_serialTexts[i]);
  if (m_certs.empty()) return;
  combo->SetCurSel(0);
  FillFormFromCertificate(*m_certs.front());
}

void CCertDelete::GetCustomerInfoThread() {
  pages::AnswerHandlers handlers = pages::ClosingAnswerHandlers();
  // Replaces the handler taken from ClosingAnswerHandlers: an answer without a return does
  // nothing, and the page keeps its own records.
  handlers.withoutReturn = [](const CDialog::WindowHandle&) {};
  handlers.accepted = [](const CDialog::WindowHandle& window, const ws::TokenWsResponse& answer) {
    // The records are copied into the posted task. They replace the page's records wholesale, and
    // then the current selection's phone and e-mail are shown from them.
    window.Post([records = answer.customerInfo](CDialog& dialog) {
      auto& page = static_cast<CCertDelete&>(dialog);
      page.m_customerInfos = records;
      page.OnCbnSelchangeCertificate();
      // The choice stays fixed while the confirmation is ticked or a deletion runs.
      page.EnableItem(kCertificate, !page.m_bDeleting && page.IsDlgButtonChecked(kConfirmCheck) != BST_CHECKED);
    });
  };
  // The worker does not read the serial, because OnShowWindow already has. The request is built
  // right here, on the UI thread, from the records as they stand.
  pages::StartPageRequest(*this, "customer information request",
                          {.disabledControl = 0, .waitProgress = std::nullopt, .workerReadsSerial = false,
                           .logTransport = false, .transportKey = L"305=", .transportIcon = MB_ICONERROR},
                          {.endpoint = m_strWsUrl, .tokenSerial = m_strTokenSerial,
                           .operation = ws::Operation::GetCustomerInfo, .request = [this] {
                             ws::TokenWsRequest request;
                             request.customerInfo = m_customerInfos;
                             return request;
                           }()},
                          std::move(handlers));
}

void CCertDelete::FillFormFromCertificate(const CertContext& certificate) {
  // m_certInfos comes from the main window; the customer type read here is kept for the page.
  const CertificatePageReading reading = ReadCertificateForPage(ReadCertificateFacts(certificate), m_certInfos);
  m_nCustomerType = reading.customerType;
  pages::ShowReadOnlyRows(*this, kRows, reading.rows);
}

int CCertDelete::SelectedCertificate() const {
  const auto* combo = GetItem<CComboBox>(kCertificate);
  const int index = combo ? combo->GetCurSel() : -1;
  // Returns -1 when the combo is missing or has no selection, or when its index is beyond m_certs;
  // for example, selection 3 with three certificates gives -1.
  return index >= 0 && index < static_cast<int>(m_certs.size()) ? index : -1;
}

void CCertDelete::OnCbnSelchangeCertificate() {
  const int index = SelectedCertificate();
  if (index < 0) return;
  FillFormFromCertificate(*m_certs[index]);
  // Records are matched by serial text. When none matches, the phone and e-mail fields keep what
  // they showed before.
  if (const ws::CustomerInfo* record = FindContactRecord(m_customerInfos, m_serialTexts[index])) {
    SetDlgItemText(kPhone, record->phone.value_or(std::wstring()));
    SetDlgItemText(kEmail, record->email.value_or(std::wstring()));
  }
}

void CCertDelete::OnBnClickedConfirmCheck() {
  // During a deletion the box changes nothing; the controls are left as the deletion set them.
  if (m_bDeleting) return;
  const bool ticked = IsDlgButtonChecked(kConfirmCheck) == BST_CHECKED;
  EnableItem(kDelete, ticked);
  EnableItem(kCertificate, !ticked && !m_certs.empty());
}

void CCertDelete::OnBnClickedViewCert() {
  const int index = SelectedCertificate();
  if (index < 0) return;
  ui::CryptUIDlgViewContext(*m_certs[index], GetWindow(), LangText(L"841="));
}

void CCertDelete::OnBnClickedDelete() {
  if (m_bDeleting || IsRunGoingOn()) return;
  const std::wstring email = GetDlgItemText(kEmail);
  const int index = SelectedCertificate();
  // An e-mail that is empty or only blanks, such as "  \t", counts as missing, and so does having
  // no selection; either one shows "809=".
  if (email.find_first_not_of(L" \t\r\n") == std::wstring::npos || index < 0) {
    pages::ShowPageMessage(*this, L"809=", MB_ICONERROR);
    return;
  }
  std::wstring code;
  MakeRandomDigits(code);
  // Copies are taken now, so a later re-read of the lists cannot change what the worker deletes.
  auto deletion = std::make_shared<CertificateDeletion>(CertificateDeletion{.endpoint = m_strWsUrl,
                                                                            .tokenSerial = m_strTokenSerial,
                                                                            .certificateDer = m_certs[index]->der(),
                                                                            .thumbprint = m_thumbprints[index],
                                                                            .code = SecretText(std::move(code))});
  m_bDeleting = true;
  for (int id : {kDelete, kConfirmCheck, kCertificate}) EnableItem(id, false);
  // The host is made here on the UI thread and shared into the work, which holds it for as long as
  // the deletion runs.
  auto work = [deletion,
               host = std::make_shared<PageDeletionHost>(GetWindowHandle(), m_onCertificateRemoved)] {
    return DeleteCertificate(*host, *deletion);
  };
  auto then = [this](CertificateDeletionResult& result) {
    // Cleared first, so the check box and the checks in Delete respond again.
    m_bDeleting = false;
    if (result.deleted) {
      // The lists shifted: the page holds what the token holds now and looks the contacts up again.
      const std::vector<ws::CustomerInfo> contacts = std::exchange(m_customerInfos, {});
      ReadToken();
      m_customerInfos = contacts;
      SetDlgItemText(kPhone, L"");
      SetDlgItemText(kEmail, L"");
      OnCbnSelchangeCertificate();
    }
    if (result.closePage) {
      // Closing the page skips EndDeletion.
      EndDialog(IDCANCEL);
      return;
    }
    EndDeletion();
  };
  if (!ui::RunForPage<CertificateDeletionResult>(*this, "certificate deletion", work, then)) {
    // The worker never started: the page is put back to choosing and "305=" is shown.
    m_bDeleting = false;
    EndDeletion();
    pages::ShowPageMessage(*this, L"305=", MB_ICONERROR);
  }
}

void CCertDelete::EndDeletion() {
  // Unticked, so Delete goes back to off and the choice opens again when any certificate remains.
  CheckDlgButton(kConfirmCheck, BST_UNCHECKED);
  EnableItem(kConfirmCheck, true);
  EnableItem(kDelete, false);
  EnableItem(kCertificate, !m_certs.empty());
}

void CCertDelete::OnBnClickedCancel() {
  // The prompt is closed first, so it does not stay open over a page that is ending.
  pages::CancelIfOpen(m_codePrompt);
  OnCancel();
}
