#include "pages/pin_gate_messages.h"

#include <string>

#include "core/lang_format.h"
#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "ui/pp_message_box.h"

namespace pages {

void ShowPinGateRefusal(CDialog& owner, const PinGateResult& result) {
  const std::wstring caption = LangText(L"90=");
  switch (result.outcome) {
    case PinGateResult::Outcome::kNoTokenInfo:
      owner.MessageBox(LangText(L"50="), caption, MB_ICONERROR);
      break;
    case PinGateResult::Outcome::kBadLength:
      owner.MessageBox(LangFormat(lang_format::kPinLengthBounds, result.minLength, result.maxLength), caption,
                       MB_ICONWARNING);
      break;
    case PinGateResult::Outcome::kLocked:
      ShowNoticeBox(LangText(L"53="));
      break;
    case PinGateResult::Outcome::kWrongPin:
      owner.MessageBox(LangText(L"54=") + std::to_wstring(result.triesLeft), caption, MB_ICONERROR);
      break;
    case PinGateResult::Outcome::kTokenRemoved:
      owner.MessageBox(LangText(L"833="), caption, MB_ICONERROR);
      break;
    case PinGateResult::Outcome::kPassed:
    case PinGateResult::Outcome::kSilent:
      break;
  }
}

}  // namespace pages
