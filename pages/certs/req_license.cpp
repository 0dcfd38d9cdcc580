#include "pages/certs/req_license.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/lang_text.h"
#include "core/log.h"
#include "flows/token_certificates.h"
#include "pages/certs/file_filters.h"
#include "pages/page_frame.h"
#include "pages/service_request.h"
#include "pages/subscriber/certificate_rows.h"
#include "platform/file_bytes.h"
#include "platform/text_convert.h"
#include "token/certificate_facts.h"
#include "ui/combo_box.h"
#include "ui/message_box.h"
#include "ui/save_file_dialog.h"

namespace {
constexpr int kTitle = 2088;
constexpr int kCertificate = 2090;
const pages::ReadOnlyRowIds kRows = {{2091, 2092, 2093, 2094, 2095, 2096, 2097, 2098, 2099, 2100},
                                     {2101, 2102, 2103, 2104, 2105, 2106, 2107, 2108, 2109, 2110}};

// The name the document is written under: ".pdf" appended unless the name already ends in it (the
// extension is what follows the last "." when that is not the first character, compared as typed).
std::wstring WithPdfExtension(std::wstring path) {
  const std::size_t dot = path.rfind(L'.');
  const std::wstring extension = dot != std::wstring::npos && dot > 0 ? path.substr(dot + 1) : std::wstring();
  if (extension != L"pdf") path += L".pdf";
  return path;
}

// The holder's choice of the document's file in the save dialog (owned by the main window); empty when
// the holder left it.
std::wstring GetPdfSavePath() { return ui::AskFileToSave(nullptr, pages::CertificationDocumentFilter()); }

void ShowDocumentMessage(std::wstring_view key, unsigned icon) {
  ui::MessageBox(nullptr, LangText(key), LangText(L"90="), icon);
}

// After the dialog has closed: the holder chooses the file, and the document replaces it only once
// it is written whole. A name that ".pdf" turned into an existing file's is replaced only when the
// holder says so (the save dialog asked about the name as chosen).
void SaveDocument(const std::string& document) {
  const std::wstring chosen = GetPdfSavePath();
  if (chosen.empty()) return;
  const std::wstring path = WithPdfExtension(chosen);
  std::error_code error;
  if (path != chosen && std::filesystem::exists(WideToUtf8(path), error) &&
      ui::MessageBox(nullptr, LangText(L"832="), LangText(L"90="), MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return;
  }
  if (!ReplaceFileWhole(WideToUtf8(path), document)) {
    WriteLog("The certification document could not be written to %s: %s", WideToUtf8(path).c_str(),
             std::strerror(errno));
    ShowDocumentMessage(L"831=", MB_ICONERROR);
    return;
  }
  ShowDocumentMessage(L"275=", MB_ICONINFORMATION);
}

ws::TokenWsRequest DocumentRequest(const std::wstring& serial) {
  ws::TokenWsRequest request;
  ws::CertificateRequest certificate;
  certificate.serialNumber = serial;
  request.certificateRequests.push_back(std::move(certificate));
  return request;
}

}  // namespace

CReqLicense::CReqLicense() : CPopupDialog(2087) {
  OnNotify(kCertificate, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangeCertificate(); });
  OnCommand(IDOK, [this] { OnBnClickedDownload(); });
  SetCancelLikeButtons({IDCANCEL});
  UseFlatEdits({2101, 2102, 2103, 2104, 2105, 2106, 2107, 2108, 2109, 2110});
}

bool CReqLicense::OnInitDialog() {
  SetWindowText(LangText(L"46="));
  SetItemFont(kTitle, pages::PointFont(14, 700));
  const wxFont body = pages::PointFont(14, 400);
  SetItemFont(2089, body);
  for (int id = 2091; id <= 2110; ++id) SetItemFont(id, body);
  SetDlgItemLangText(kTitle, L"46=");
  SetDlgItemLangText(2089, L"192=");
  SetDlgItemLangText(IDOK, L"161=");
  SetDlgItemLangText(IDCANCEL, L"151=");
  int label = kRows.labels.front();
  for (const wchar_t* key : {L"327=", L"328=", L"329=", L"332=", L"195=", L"221=", L"247=", L"248=", L"", L""}) {
    SetDlgItemText(label++, *key ? LangText(key) : std::wstring());
  }
  ScaleFromTemplate();
  return true;
}

void CReqLicense::OnShowWindow(bool show) {
  if (!show) return;
  pages::ShowTitle(*this, kTitle, L"46=");
  m_strTokenSerial = pages::ReadTokenSerial();
  m_certs.clear();
  m_certSerials.clear();
  for (TokenCertificate& entry : ReadTokenCertificateList()) {
    m_certSerials.push_back(ReadCertificateFacts(*entry.certificate).SerialUpper());
    m_certs.push_back(std::move(entry.certificate));
  }
  auto* list = GetItem<CComboBox>(kCertificate);
  if (list) {
    list->ResetContent();
    for (std::size_t i = 0; i < m_certSerials.size(); ++i) list->InsertString(static_cast<int>(i), m_certSerials[i]);
  }
  if (!m_certs.empty()) {
    if (list) list->SetCurSel(0);
    FillFormFromCertificate(*m_certs.front());
    m_strCertSerial = m_certSerials.front();
  }
  EnableItem(kCertificate, !m_certs.empty());
  EnableItem(IDOK, !m_certs.empty());
}

void CReqLicense::FillFormFromCertificate(const CertContext& certificate) {
  CertificatePageReading reading = ReadCertificateForPage(ReadCertificateFacts(certificate), m_certInfos);
  m_nCustomerType = reading.customerType;
  pages::ShowReadOnlyRows(*this, kRows, reading.rows);
  m_requestInfo = std::move(reading.requestInfo);
}

void CReqLicense::OnCbnSelchangeCertificate() {
  const auto* list = GetItem<CComboBox>(kCertificate);
  const int index = list ? list->GetCurSel() : -1;
  if (index < 0 || index >= static_cast<int>(m_certs.size())) return;
  FillFormFromCertificate(*m_certs[index]);
  m_strCertSerial = m_certSerials[index];
}

// Without a certificate in the list there is nothing to download.
void CReqLicense::OnBnClickedDownload() {
  const auto* certificates = GetItem<CComboBox>(kCertificate);
  if (!certificates || certificates->GetCount() == 0) {
    MessageBox(LangText(L"201="), LangText(L"90="), MB_ICONERROR);
    return;
  }
  pages::AnswerHandlers handlers;
  handlers.withoutReturn = [](const CDialog::WindowHandle&) {};
  handlers.accepted = [](const CDialog::WindowHandle& window, const ws::TokenWsResponse& answer) {
    // Without a document there is nothing to save: the dialog stays for another try.
    if (!answer.digitalCertification || answer.digitalCertification->empty()) {
      WriteLog("The service's certification document is empty");
      window.RunAndWait([](CDialog& page) { pages::ShowPageMessage(page, L"274=", MB_ICONWARNING); });
      return;
    }
    // A dialog closed meanwhile (the token was removed) drops the document.
    if (!window.RunAndWait([](CDialog& page) { page.EndDialog(IDOK); })) return;
    SaveDocument(*answer.digitalCertification);
  };
  pages::StartPageRequest(*this, "certification document request",
                          {.disabledControl = IDOK, .waitProgress = 50, .workerReadsSerial = false,
                           .logTransport = false, .transportKey = L"274=", .transportIcon = MB_ICONWARNING},
                          {.endpoint = m_strWsUrl, .tokenSerial = m_strTokenSerial,
                           .operation = ws::Operation::GetDigitalCertification,
                           .request = DocumentRequest(m_strCertSerial)},
                          std::move(handlers));
}
