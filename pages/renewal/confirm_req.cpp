#include "pages/renewal/confirm_req.h"

#include <wx/listctrl.h>
#include <wx/string.h>

#include <optional>
#include <utility>
#include <vector>

#include "core/lang_text.h"
#include "core/log.h"
#include "flows/certificate_meant.h"
#include "pages/page_frame.h"
#include "pages/service_request.h"
#include "ui/certificate_viewer.h"

namespace {
constexpr int kTitle = 2141;
constexpr int kRequestList = 2142;
constexpr int kOptions = 1204;
constexpr int kNewKeyPair = 1186;
constexpr int kBackupKey = 1196;
constexpr int kViewOldCertificate = 2144;
constexpr int kLabelColumnWidth = 270;
constexpr int kValueColumnWidth = 515;

std::wstring Trimmed(const std::wstring& text) { return wxString(text).Trim(true).Trim(false).ToStdWstring(); }
}  // namespace

CConfirmReq::CConfirmReq() : CPopupDialog(175) {
  // Cancel, Escape and the close box wait while a run goes on.
  OnCommand(IDCANCEL, [this] {
    if (!m_run.IsGoingOn()) OnBnClickedCancel();
  });
  OnCommand(kViewOldCertificate, [this] { OnBnClickedOldCertView(); });
  SetCancelLikeButtons({IDCANCEL});
}

// The page keeps the layout of its template at the screen's resolution.
bool CConfirmReq::OnInitDialog() {
  pages::SetUpFactList(*this, kRequestList, kLabelColumnWidth, kValueColumnWidth);
  SetWindowText(LangText(L"190="));
  m_run.Reset();
  return true;
}

void CConfirmReq::OnShowWindow(bool show) {
  if (!show) return;
  const wxFont body = pages::PixelFont(16, 400);
  pages::SetItemsFont(*this, {kOptions, kNewKeyPair, kBackupKey, IDCANCEL, IDOK, kViewOldCertificate, kRequestList}, body);
  SetFont(body);
  SetItemFont(kTitle, pages::PointFont(14, 700));

  const wchar_t* titleKey = m_nRequestType == RENEWAL ? L"190=" : L"244=";
  SetWindowText(LangText(titleKey));
  SetDlgItemLangText(kTitle, titleKey);
  if (m_nRequestType == RENEWAL) AddRequestRow(LangText(L"818="), m_strProfileName);

  // The prepared request's key options, shown and locked.
  CheckDlgButton(kNewKeyPair, m_bNewKeyPair ? BST_CHECKED : BST_UNCHECKED);
  ShowItem(kBackupKey, m_bNewKeyPair);
  CheckDlgButton(kBackupKey, m_bBackupKey ? BST_CHECKED : BST_UNCHECKED);
  EnableItem(kNewKeyPair, false);
  EnableItem(kBackupKey, false);

  FillFormFromSubjectDn(m_strSubjectDn);
  ReadOldCertificate();
}

void CConfirmReq::FillFormFromSubjectDn(const std::wstring& subjectDn) {
  const PreparedSubject subject = ReadPreparedSubject(subjectDn, m_strCertType);
  m_values = subject.values;
  m_strCountry = subject.country;
  m_nCustomerType = subject.customerType;
  m_nPersonIdType = subject.personIdType;
  m_nOrgIdType = subject.orgIdType;
  for (const ListedRow& row : subject.rows) {
    AddRequestRow(row.label.required ? pages::RequiredLabel(row.label.key) : LangText(row.label.key), row.value);
  }
}

// The token as it is now: its serial (empty when it cannot be read, which is logged), its certificates,
// and the one to be replaced with its container. Nothing of an earlier request's certificate stays, and
// none is named on a read that failed part way.
void CConfirmReq::ReadOldCertificate() {
  m_strTokenSerial = pages::ReadTokenSerial();
  m_oldCertificate.reset();
  m_strOldContainer.clear();
  std::optional<std::vector<TokenCertificate>> onToken = ReadCompleteTokenCertificateList();
  m_certificates = onToken ? std::move(*onToken) : std::vector<TokenCertificate>();
  if (!onToken) {
    WriteLog("The certificate to be replaced is not known: the token's certificates could not be read");
    return;
  }
  const TokenCertificate* old =
      CertificateMeant(m_certificates, {m_strOldThumbprint, m_strOldSerial}, [this] { return m_serviceCas; });
  if (old == nullptr) return;
  m_oldCertificate = old->certificate->Share();
  m_strOldContainer = old->containerName;
}

void CConfirmReq::OnBnClickedOldCertView() {
  if (m_oldCertificate) ui::CryptUIDlgViewContext(*m_oldCertificate, GetWindow(), LangText(L"841="));
}

void CConfirmReq::OnBnClickedCancel() {
  pages::CancelIfOpen(m_confirmCertInfo);
  pages::CancelIfOpen(m_reqConfirm);
  OnCancel();
}

void CConfirmReq::AddRequestRow(const std::wstring& label, const std::wstring& value) {
  const std::wstring shownValue = Trimmed(value);
  auto* list = GetItem<wxListCtrl>(kRequestList);
  if (shownValue.empty() || !list) return;
  const long row = list->InsertItem(list->GetItemCount(), Trimmed(label));
  list->SetItem(row, 1, shownValue);
}
