/*
 * Dialog in which the holder chooses between typing an authentication code and asking for a new
 * registration. The method combo decides through ShowCodeEntry which controls are visible, and OK
 * reads that choice back through NewRegistrationChosen. The dialog ends with IDOK only for a new
 * registration or a code that passes both checks, leaving m_strAuthCode for the caller.
 */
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
// ShowCodeEntry always hides this control, whichever method is chosen.
constexpr int kList = 1096;
// The entries of the method list, in this order.
enum Method { kCodeMethod = 0, kNewRegistration = 1 };
}  // namespace

CAuthInfo::CAuthInfo() : CPopupDialog(147) {
  OnCommand(IDCANCEL, [this] { OnBnClickedCancel(); });
  OnNotify(kMethod, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangeMethod(); });
  UseFocusColours({kCode});
  UseFlatEdits({kCode});
  SetCancelLikeButtons({IDCANCEL});
}

bool CAuthInfo::OnInitDialog() {
  pages::SetItemsFont(*this, {1176, 1178}, pages::PointFont(14, 400));
  if (auto* methods = GetItem<CComboBox>(kMethod)) {
    // Emptied first so that a second OnInitDialog does not list the entries twice; they are added
    // in the order of the Method values.
    methods->ResetContent();
    methods->AddString(LangText(L"313= "));
    methods->AddString(LangText(L"312= "));
    methods->SetCurSel(kCodeMethod);
  }
  ShowCodeEntry(true);
  SetWindowText(LangText(L"311="));
  ScaleFromTemplate();
  return true;
}

void CAuthInfo::OnShowWindow(bool show) {
  if (!show) return;
  // Emptied on every show, so a code typed in an earlier run is never shown again.
  SetDlgItemText(kCode, L"");
  SetItemFocus(kCode);
}

void CAuthInfo::OnCbnSelchangeMethod() {
  const bool code = !NewRegistrationChosen();
  ShowCodeEntry(code);
  SetItemFocus(code ? kCode : kMethod);
}

bool CAuthInfo::NewRegistrationChosen() const {
  const auto* methods = GetItem<CComboBox>(kMethod);
  // A missing combo counts as the code method.
  return methods && methods->GetCurSel() == kNewRegistration;
}

void CAuthInfo::ShowCodeEntry(bool show) {
  // The label's text is set only when it is shown; hiding leaves the text as it was.
  if (show) SetDlgItemLangText(kCodeLabel, L"314=");
  ShowItem(kCodeLabel, show);
  ShowItem(kCode, show);
  ShowItem(kList, false);
}

void CAuthInfo::OnBnClickedOk() {
  if (NewRegistrationChosen()) {
    m_strAuthCode.clear();
    EndDialog(IDOK);
    return;
  }
  // Blanks are trimmed at both ends, e.g. " 1234 " becomes "1234" before the digit check.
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
