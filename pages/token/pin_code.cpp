#include "pages/token/pin_code.h"

#include "pages/page_frame.h"

namespace {
constexpr int kHiddenTitle = 116;
constexpr int kOldPin = 120;
constexpr int kNewPin = 121;
constexpr int kConfirmPin = 122;
constexpr int kCancel = 124;
constexpr int kTitle = 1110;
}  // namespace

CPinCode::CPinCode() : CPageDialog(115) {
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  UseFocusColours({kOldPin, kNewPin, kConfirmPin});
  SetCancelLikeButtons({kCancel});
}

bool CPinCode::OnInitDialog() {
  pages::SetItemsFont(*this, {kHiddenTitle, kTitle}, pages::PixelFont(12, 700));
  pages::SetItemsFont(*this, {117, 118, 119, 123, kCancel, kOldPin, kNewPin, kConfirmPin}, pages::PointFont(14, 400));
  ScaleFromTemplate();
  return true;
}

bool CPinCode::PreTranslateMessage(const KeyMessage& message) { return pages::IsEscapeKeyDown(message); }

void CPinCode::OnBnClickedCancel() {
  for (int id : {kOldPin, kNewPin, kConfirmPin}) SetDlgItemText(id, L"");
}
