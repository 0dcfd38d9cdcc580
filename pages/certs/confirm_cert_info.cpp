#include "pages/certs/confirm_cert_info.h"

#include "core/lang_text.h"
#include "pages/page_frame.h"

namespace {
constexpr int kTitle = 2141;
constexpr int kFacts = 2142;
constexpr int kConfirmCheck = 2143;
constexpr int kViewCertificate = 2144;
constexpr int kLabelColumnWidth = 180;
constexpr int kValueColumnWidth = 430;

// The statement the holder ticks: a new certificate's, or, when the language has one, the other
// requests' own.
std::wstring ConfirmationStatement(int requestType) {
  if (requestType != ISSUE && requestType != REISSUE) {
    std::wstring statement = LangText(L"816=");
    if (!statement.empty()) return statement;
  }
  return LangText(L"802=");
}
}  // namespace

CConfirmCertInfo::CConfirmCertInfo() : CPopupDialog(2140) {
  OnCommand(kConfirmCheck, [this] { OnBnClickedConfirmCheck(); });
  SetCancelLikeButtons({IDCANCEL});
}

bool CConfirmCertInfo::OnInitDialog() {
  EnableItem(IDOK, false);
  pages::SetUpFactList(*this, kFacts, kLabelColumnWidth, kValueColumnWidth);
  SetWindowText(LangText(L"800="));
  ScaleFromTemplate();
  return true;
}

void CConfirmCertInfo::OnShowWindow(bool show) {
  if (!show) return;
  const wxFont body = pages::PixelFont(16, 400);
  pages::SetItemsFont(*this, {kConfirmCheck, IDCANCEL, IDOK, kViewCertificate, kFacts}, body);
  SetFont(body);
  SetItemFont(kTitle, pages::PixelFont(16, 700));
  SetDlgItemText(kConfirmCheck, ConfirmationStatement(m_nRequestType));
}

void CConfirmCertInfo::OnBnClickedConfirmCheck() {
  EnableItem(IDOK, IsDlgButtonChecked(kConfirmCheck) == BST_CHECKED);
}
