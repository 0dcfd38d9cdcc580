/*
 * Contact-data page: each show reads the token's certificates, fills the read-only subscriber rows
 * from the chosen one and asks the service for the contact records, keeping the list and Update
 * disabled until that request ends. m_certs, m_certSerials and m_certRecords share one index with
 * the combo's rows, which SelectedCertificate relies on. m_customerInfos starts as the page's own
 * records, is replaced by the service's answer, and is sent, merged with the typed phone and
 * e-mail, when Update is pressed; it takes the sent records only once the service accepts them.
 */
#include "pages/subscriber/cus_info.h"

#include <utility>

#include "core/contact_checks.h"
#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "core/text_helpers.h"
#include "flows/certificate_form.h"
#include "flows/contact_records.h"
#include "flows/token_certificates.h"
#include "pages/page_frame.h"
#include "pages/service_request.h"
#include "pages/subscriber/certificate_rows.h"
#include "platform/text_convert.h"
#include "token/cert_names.h"
#include "token/certificate_facts.h"
#include "ui/combo_box.h"
#include "ui/label.h"

namespace {
constexpr int kTitle = 1166;
constexpr int kCertificate = 1103;
constexpr int kContactNote = 1227;
constexpr int kPhone = 1159;
constexpr int kEmail = 1162;
constexpr int kUpdate = 1169;
constexpr int kCancel = 1172;
// Label ids and edit ids of the ten rows, each pair at the same index, top to bottom.
const pages::ReadOnlyRowIds kRows = {{1105, 1107, 1109, 1111, 1113, 1115, 1117, 1120, 1122, 1124},
                                     {1132, 1134, 1137, 1139, 1142, 1144, 1147, 1150, 1153, 1156}};
constexpr COLORREF kNoteColour = 0x95573C;

ws::TokenWsRequest ContactRequest(std::vector<ws::CustomerInfo> records) {
  ws::TokenWsRequest request;
  request.customerInfo = std::move(records);
  return request;
}
}  // namespace

CCusInfo::CCusInfo() : CPopupDialog(145) {
  OnNotify(kCertificate, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangeCertificate(); });
  OnCommand(kUpdate, [this] { OnBnClickedUpdate(); });
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  UseFocusColours({kPhone, kEmail});
  UseFlatEdits({1132, 1134, 1137, 1139, 1142, 1144, 1147, 1150, 1153, 1156, kPhone, kEmail});
  SetCancelLikeButtons({kCancel});
}

bool CCusInfo::OnInitDialog() {
  SetItemFont(kTitle, pages::PointFont(14, 700));
  pages::SetItemsFont(*this,
                      {1100, 1105, 1107, 1109, 1111, 1113, 1115, 1117, 1120, 1122, 1124,
                       1132, 1134, 1137, 1139, 1142, 1144, 1147, 1150, 1153},
                      pages::PointFont(14, 400));
  SetDlgItemText(1126, pages::RequiredLabel(L"303="));
  SetDlgItemText(1129, pages::RequiredLabel(L"304="));
  SetWindowText(LangText(L"45="));
  // No certificate has been read yet, so the note uses the default customer type and an empty
  // name.
  ShowContactNote();
  ScaleFromTemplate();
  return true;
}

void CCusInfo::OnShowWindow(bool show) {
  if (!show) return;
  pages::ShowTitle(*this, kTitle, L"45=");
  if (auto* note = GetItem<CLabel>(kContactNote)) note->SetFontSize(10);
  ReadToken();
  auto* list = GetItem<CComboBox>(kCertificate);
  if (list) {
    // Filled from m_certSerials in ReadToken's order, so a row's index is also its index in
    // m_certs and m_certRecords.
    list->ResetContent();
    for (const std::wstring& serial : m_certSerials) list->AddString(serial);
  }
  if (!m_certs.empty()) {
    if (list) list->SetCurSel(0);
    FillFormFromCertificate(0);
    ShowContactNote();
  }
  // Emptied here; the service's answer fills them through OnCbnSelchangeCertificate.
  SetDlgItemText(kPhone, L"");
  SetDlgItemText(kEmail, L"");
  // The list and Update wait for the service's records: what the holder chose or typed before would be
  // overwritten by them, and an update would send the page's own records in their place.
  EnableItem(kCertificate, false);
  EnableItem(kUpdate, false);
  // With no certificate the list and Update stay disabled and no request is made.
  if (m_certs.empty()) return;
  // The request names each certificate by the page's own records, serial and thumbprint, until the
  // service answers.
  m_customerInfos = m_certRecords;
  GetCustomerInfoThread();
}

void CCusInfo::ReadToken() {
  const std::wstring serial = pages::ReadTokenSerial();
  // An unreadable token keeps the serial copied in by the main window.
  if (!serial.empty()) m_strTokenSerial = serial;
  m_certs.clear();
  m_certSerials.clear();
  m_certRecords.clear();
  for (TokenCertificate& entry : ReadTokenCertificateList()) {
    ws::CustomerInfo record;
    record.serialNumber = ReadCertificateFacts(*entry.certificate).SerialUpper();
    record.thumbprint = Utf8ToWide(GetCertThumbprint(entry.certificate->der()));
    m_certSerials.push_back(*record.serialNumber);
    m_certRecords.push_back(std::move(record));
    m_certs.push_back(std::move(entry.certificate));
  }
}

// The chosen certificate read into the ten rows, laid out for its customer type, and the name its
// contact note addresses.
void CCusInfo::FillFormFromCertificate(int index) {
  const CertificateFacts facts = ReadCertificateFacts(*m_certs.at(index));
  // The customer type comes from the certificate's facts together with the service's certificate
  // records, and decides the rows and the note.
  m_nCustomerType = CertificateCustomerType(facts, m_certificateInfos);
  const CertificateSubscriber subscriber = ReadCertificateSubscriber(facts, m_nCustomerType);
  pages::ShowReadOnlyRows(*this, kRows, ReadOnlySubscriberRows(subscriber));
  m_strContactName = ContactName(subscriber);
}

void CCusInfo::ShowContactNote() {
  auto* note = GetItem<CLabel>(kContactNote);
  if (!note) return;
  // PERSONAL gets its own note; every other type gets the organisation note.
  const std::wstring text = m_nCustomerType == PERSONAL
                                ? LangFormat(lang_format::kContactNotePersonal, m_strContactName)
                                : LangFormat(lang_format::kContactNoteOrganisation, m_strContactName);
  note->SetText(text).SetFontBold(true).SetTextColor(kNoteColour);
}

int CCusInfo::SelectedCertificate() const {
  const auto* list = GetItem<CComboBox>(kCertificate);
  const int index = list ? list->GetCurSel() : -1;
  // -1 for no selection, no combo or a row beyond the certificates read.
  return index >= 0 && index < static_cast<int>(m_certs.size()) ? index : -1;
}

void CCusInfo::OnCbnSelchangeCertificate() {
  const int index = SelectedCertificate();
  if (index < 0) return;
  FillFormFromCertificate(index);
  ShowContactNote();
  // The record is found by the certificate's serial text; when none matches, the fields keep what
  // they held.
  if (const ws::CustomerInfo* record = FindContactRecord(m_customerInfos, m_certSerials[index])) {
    SetDlgItemText(kPhone, record->phone.value_or(std::wstring()));
    SetDlgItemText(kEmail, record->email.value_or(std::wstring()));
  }
  // Comes after the lookup, so a required contact empties even the fields that a found record just
  // filled.
  if (m_bContactRequired) {
    SetDlgItemText(kPhone, L"");
    SetDlgItemText(kEmail, L"");
    SetItemFocus(kPhone);
  }
}

void CCusInfo::GetCustomerInfoThread() {
  // A failed call or a refusal ends the page with IDCANCEL, since its records are needed.
  pages::AnswerHandlers handlers = pages::ClosingAnswerHandlers();
  handlers.accepted = [](const CDialog::WindowHandle& window, const ws::TokenWsResponse& answer) {
    // The records are copied into the posted lambda, since the answer is only valid while the
    // handler runs.
    window.Post([records = answer.customerInfo](CDialog& dialog) {
      auto& page = static_cast<CCusInfo&>(dialog);
      page.m_customerInfos = records;
      // Refills phone and e-mail for the chosen row from the service's records before the list and
      // Update are enabled.
      page.OnCbnSelchangeCertificate();
      page.EnableItem(kCertificate, true);
      page.EnableItem(kUpdate, true);
    });
  };
  // Without the service's records the page keeps its own, so that the holder can still send contacts.
  handlers.withoutReturn = [](const CDialog::WindowHandle& window) {
    window.Post([](CDialog& page) {
      page.EnableItem(kCertificate, true);
      page.EnableItem(kUpdate, true);
    });
  };
  // No control is disabled and no wait window shown: the list and Update were disabled in
  // OnShowWindow and are enabled by the handlers.
  pages::StartPageRequest(*this, "customer information request",
                          {.disabledControl = 0, .waitProgress = std::nullopt, .workerReadsSerial = false,
                           .logTransport = false, .transportKey = L"305=", .transportIcon = MB_ICONERROR},
                          {.endpoint = m_strWsUrl, .tokenSerial = m_strTokenSerial,
                           .operation = ws::Operation::GetCustomerInfo, .request = ContactRequest(m_customerInfos)},
                          std::move(handlers));
}

void CCusInfo::OnBnClickedUpdate() {
  const int index = SelectedCertificate();
  // The enabled check keeps a click from sending while the service's records are still awaited or
  // an update is under way.
  if (!IsItemEnabled(kUpdate) || index < 0) return;
  const std::wstring phone = GetDlgItemText(kPhone);
  const std::wstring email = GetDlgItemText(kEmail);
  if (!IsContactEmail(email)) {
    pages::ShowPageMessage(*this, L"185=", MB_ICONERROR);
    return;
  }
  // The e-mail is always checked; the phone only when it holds something besides spaces, so an
  // empty phone is accepted.
  if (!RemoveSpaces(phone).empty() && !IsContactPhone(phone)) {
    pages::ShowPageMessage(*this, L"187=", MB_ICONERROR);
    return;
  }
  // The chosen certificate's own record identifies which of the current records receives the typed
  // phone and e-mail.
  SetCustomerInfoThread(ContactRecordsToSend(m_customerInfos, m_certRecords[index], phone, email));
}

void CCusInfo::SetCustomerInfoThread(std::vector<ws::CustomerInfo> records) {
  pages::AnswerHandlers handlers;
  // The records are captured by copy; RunAndWait keeps the page open until the success box is
  // closed, and only then ends it with IDOK.
  handlers.accepted = [records](const CDialog::WindowHandle& window, const ws::TokenWsResponse&) {
    window.RunAndWait([&records](CDialog& dialog) {
      auto& page = static_cast<CCusInfo&>(dialog);
      page.m_customerInfos = records;
      pages::ShowPageMessage(page, L"224=", MB_ICONINFORMATION);
      page.EndDialog(IDOK);
    });
  };
  // An empty handler in place of the transport message: an answer without its return record shows
  // nothing and leaves the page open.
  handlers.withoutReturn = [](const CDialog::WindowHandle&) {};
  // Update is disabled during the call and enabled again by the worker; with no refused handler a
  // refusal shows the standard box and the page stays open.
  pages::StartPageRequest(*this, "customer information update",
                          {.disabledControl = kUpdate, .waitProgress = 50, .workerReadsSerial = false,
                           .logTransport = true, .transportKey = L"305=", .transportIcon = MB_ICONERROR},
                          {.endpoint = m_strWsUrl, .tokenSerial = m_strTokenSerial,
                           .operation = ws::Operation::SetCustomerInfo, .request = ContactRequest(std::move(records))},
                          std::move(handlers));
}

void CCusInfo::OnBnClickedCancel() { OnCancel(); }
