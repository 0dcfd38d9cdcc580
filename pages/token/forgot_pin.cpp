#include "pages/token/forgot_pin.h"

#include "core/lang_text.h"
#include "pages/page_frame.h"

namespace {
constexpr int kFrame = 2123;
constexpr int kPersonal = 2125;
constexpr int kOrganization = 2126;
constexpr int kIdentityLabel = 2127;
constexpr int kIdentity = 2121;
constexpr int kEmail = 2120;
constexpr int kCode = 2122;
}  // namespace

CForgotPIN::CForgotPIN() : CPopupDialog(174) {
  OnCommand(kPersonal, [this] { OnBnClickedPersonal(); });
  OnCommand(kOrganization, [this] { OnBnClickedOrganization(); });
  UseFocusColours({kIdentity, kEmail, kCode});
}

bool CForgotPIN::OnInitDialog() {
  SetTitleTexts();
  CheckDlgButton(kPersonal, BST_CHECKED);
  ScaleFromTemplate();
  return true;
}

void CForgotPIN::OnShowWindow(bool show) {
  if (!show) return;
  SetTitleTexts();
  SetItemFocus(kIdentity);
}

void CForgotPIN::SetTitleTexts() {
  SetWindowText(LangText(L"352="));
  SetDlgItemLangText(kFrame, L"352=");
  SetItemFont(kFrame, pages::PointFont(14, 700));
}

void CForgotPIN::OnBnClickedPersonal() {
  if (IsDlgButtonChecked(kPersonal) == BST_CHECKED) SetDlgItemLangText(kIdentityLabel, L"231=");
}

void CForgotPIN::OnBnClickedOrganization() {
  if (IsDlgButtonChecked(kOrganization) == BST_CHECKED) SetDlgItemLangText(kIdentityLabel, L"233=");
}
