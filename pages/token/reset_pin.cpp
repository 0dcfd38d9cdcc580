#include "pages/token/reset_pin.h"

#include "pages/page_frame.h"

namespace {
constexpr int kUnlockCode = 172;
constexpr int kUnlock = 164;
}  // namespace

CResetPin::CResetPin() : CPageDialog(162) {
  OnNotify(kUnlockCode, Notify::EN_CHANGE, [this] { OnEnChangeUnlockCode(); });
  UseFocusColours({kUnlockCode});
}

bool CResetPin::OnInitDialog() {
  pages::SetItemsFont(*this, {173, 165, 170}, pages::PixelFont(12, 700));
  pages::SetItemsFont(*this, {166, 167, 171}, pages::PointFont(14, 400));
  ScaleFromTemplate();
  return true;
}

bool CResetPin::PreTranslateMessage(const KeyMessage& message) { return pages::IsEscapeKeyDown(message); }

// Unlock is offered exactly while an unlock code is typed.
void CResetPin::OnEnChangeUnlockCode() { EnableItem(kUnlock, !GetDlgItemText(kUnlockCode).empty()); }
