#include "pages/subscriber/auth_info.h"

#include <wx/string.h>

#include "core/lang_text.h"
#include "core/text_helpers.h"
#include "pages/page_frame.h"
#include "ui/combo_box.h"

namespace {
constexpr int kMethod = 1090;
constexpr int kCodeLabel = 1178;
constexpr int kCode = 1181;
constexpr int kList = 1096;
}  // namespace

CAuthInfo::CAuthInfo() : CPopupDialog(147) {
  OnCommand(IDCANCEL, [this] { OnBnClickedCancel(); });
  OnNotify(kMethod, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangeMethod(); });
  UseFocusColours({kCode});
  SetCancelLikeButtons({IDCANCEL});
}

bool CAuthInfo::OnInitDialog() {
  pages::SetItemsFont(*this, {1176, 1178}, pages::PointFont(14, 400));
  if (auto* methods = GetItem<CComboBox>(kMethod)) {
    methods->ResetContent();
    methods->AddString(LangText(L"313= "));
    methods->SetCurSel(0);
  }
  ShowCodeEntry();
  SetWindowText(LangText(L"311="));
  ScaleFromTemplate();
  return true;
}

void CAuthInfo::OnShowWindow(bool show) {
  if (!show) return;
  SetDlgItemText(kCode, L"");
  SetItemFocus(kCode);
}

// Every method asks for the authentication code.
void CAuthInfo::OnCbnSelchangeMethod() { ShowCodeEntry(); }

void CAuthInfo::ShowCodeEntry() {
  SetDlgItemLangText(kCodeLabel, L"314=");
  ShowItem(kCodeLabel, true);
  ShowItem(kCode, true);
  ShowItem(kList, false);
}

void CAuthInfo::OnBnClickedOk() {
  m_strAuthCode = wxString(GetDlgItemText(kCode)).Trim(true).Trim(false).ToStdWstring();
  if (m_strAuthCode.empty()) {
    MessageBox(LangText(L"315="), LangText(L"90="), MB_ICONERROR);
  } else if (!IsDigits4to20(m_strAuthCode)) {
    MessageBox(LangText(L"316="), LangText(L"90="), MB_ICONERROR);
  } else {
    EndDialog(IDOK);
  }
}

void CAuthInfo::OnBnClickedCancel() { OnCancel(); }
