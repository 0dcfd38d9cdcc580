#include "pages/renewal/auto_renew.h"

#include "pages/page_frame.h"

namespace {
constexpr int kMessage = 2033;
constexpr int kPinLabel = 2027;
constexpr int kPin = 2026;
}  // namespace

CAutoRenew::CAutoRenew() : CPopupDialog(2032) {
  SetIconResource(0);
  UseFocusColours({kPin});
  UseFlatEdits({kPin});
  // The close command waits while a run goes on; the token's removal ends the prompt by OnCancel.
  OnCommand(IDCANCEL, [this] {
    if (!m_run.IsGoingOn()) OnCancel();
  });
}

// The prompt keeps the layout of its template at the screen's resolution and the fonts it sets here.
bool CAutoRenew::OnInitDialog() {
  pages::SetItemsFont(*this, {kPinLabel, IDOK, kMessage}, pages::PointFont(10, 400, L""));
  SetDlgItemText(kMessage, m_strMessage);
  m_strTokenSerial.clear();
  m_run.Reset();
  return true;
}

// Every show asks for the PIN anew, with the focus in its field: a PIN typed at once goes there.
void CAutoRenew::OnShowWindow(bool show) {
  if (!show) return;
  SetDlgItemText(kMessage, m_strMessage);
  SetDlgItemText(kPin, L"");
  SetItemFocus(kPin);
}

// Escape never ends the prompt.
bool CAutoRenew::PreTranslateMessage(const KeyMessage& message) { return pages::IsEscapeKeyDown(message); }
