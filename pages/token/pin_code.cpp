#include "pages/token/pin_code.h"

#include <memory>

#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "core/pin_transport.h"
#include "flows/pin_change.h"
#include "pages/page_frame.h"
#include "ui/page_worker.h"
#include "ui/pp_message_box.h"

namespace {
constexpr int kHiddenTitle = 116;
constexpr int kOldPin = 120;
constexpr int kNewPin = 121;
constexpr int kConfirmPin = 122;
constexpr int kAccept = 123;
constexpr int kCancel = 124;
constexpr int kTitle = 1110;

// The three PINs as typed, wiped when the worker is done with them.
struct TypedPins {
  SecretText oldPin;
  SecretText newPin;
  SecretText confirmation;
};
}  // namespace

CPinCode::CPinCode() : CPageDialog(115) {
  OnCommand(kAccept, [this] { OnBnClickedAccept(); });
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  UseFocusColours({kOldPin, kNewPin, kConfirmPin});
  UseFlatEdits({kOldPin, kNewPin, kConfirmPin});
  SetCancelLikeButtons({kCancel});
}

bool CPinCode::OnInitDialog() {
  pages::SetItemsFont(*this, {kHiddenTitle, kTitle}, pages::PixelFont(12, 700));
  pages::SetItemsFont(*this, {117, 118, 119, kAccept, kCancel, kOldPin, kNewPin, kConfirmPin},
                      pages::PointFont(14, 400));
  ScaleFromTemplate();
  return true;
}

bool CPinCode::PreTranslateMessage(const KeyMessage& message) { return pages::IsEscapeKeyDown(message); }

void CPinCode::OnBnClickedAccept() {
  if (IsRunGoingOn()) return;
  auto pins = std::make_shared<const TypedPins>(TypedPins{SecretText(GetDlgItemText(kOldPin)),
                                                          SecretText(GetDlgItemText(kNewPin)),
                                                          SecretText(GetDlgItemText(kConfirmPin))});
  EnableItem(kAccept, false);
  const bool started = ui::RunForPage<PinChangeResult>(
      *this, "PIN change",
      [pins] { return ChangeUserPinChecked(pins->oldPin.str(), pins->newPin.str(), pins->confirmation.str()); },
      [this](PinChangeResult& result) {
        EnableItem(kAccept, true);
        ShowOutcome(result);
      });
  if (!started) EnableItem(kAccept, true);
}

void CPinCode::ShowOutcome(const PinChangeResult& result) {
  using Outcome = PinChangeResult::Outcome;
  if (result.sessionLoggedOut) m_bPinChanged = true;
  const std::wstring caption = LangText(L"90=");
  switch (result.outcome) {
    case Outcome::kNoTokenInfo: MessageBox(LangText(L"50="), caption, MB_ICONERROR); return;
    case Outcome::kTokenRemoved: MessageBox(LangText(L"833="), caption, MB_ICONERROR); return;
    case Outcome::kBadLength:
      MessageBox(LangFormat(lang_format::kPinLengthBounds, result.minLength, result.maxLength), caption,
                 MB_ICONWARNING);
      return;
    case Outcome::kMismatch: MessageBox(LangText(L"52="), caption, MB_ICONWARNING); return;
    case Outcome::kChanged: MessageBox(LangText(L"55="), caption, MB_ICONINFORMATION); break;
    case Outcome::kLocked: ShowNoticeBox(LangText(L"53=")); break;
    case Outcome::kWrongPin:
      MessageBox(LangText(L"54=") + std::to_wstring(result.triesLeft), caption, MB_ICONERROR);
      break;
    case Outcome::kSilent: break;
  }
  OnBnClickedCancel();
}

void CPinCode::OnBnClickedCancel() {
  for (int id : {kOldPin, kNewPin, kConfirmPin}) SetDlgItemText(id, L"");
}
