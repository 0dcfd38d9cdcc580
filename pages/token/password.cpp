#include "pages/token/password.h"

#include "core/lang_text.h"
#include "pages/page_frame.h"

namespace {
constexpr int kEntry = 2026;
constexpr int kLabel = 2027;
}  // namespace

CPassword::CPassword() : CPopupDialog(2025) {
  OnCommand(IDOK, [this] { OnBnClickedOk(); });
  OnCommand(IDCANCEL, [this] { OnBnClickedCancel(); });
  UseFocusColours({kEntry});
  UseFlatEdits({kEntry});
  SetCancelLikeButtons({IDCANCEL});
}

// The prompt lays itself out at the screen's resolution and keeps the fonts it sets here.
bool CPassword::OnInitDialog() {
  SetWindowText(LangText(L"11="));
  pages::SetItemsFont(*this, {kLabel, IDOK, IDCANCEL}, pages::PointFont(10, 400, L""));
  SetItemFont(kEntry, pages::PixelFont(12, 700));
  SetItemFocus(kEntry);
  return true;
}

void CPassword::OnShowWindow(bool show) {
  if (!show || m_strPrompt.empty()) return;
  SetDlgItemText(kLabel, m_strPrompt);
  SetWindowText(m_strPrompt);
}

void CPassword::OnBnClickedOk() {
  m_strPassword = GetDlgItemText(kEntry);
  EndDialog(IDOK);
}

void CPassword::OnBnClickedCancel() { OnCancel(); }
