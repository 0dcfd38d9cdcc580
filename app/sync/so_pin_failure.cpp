#include "app/sync/so_pin_failure.h"

#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "token/p11_pin.h"

void ShowSoPinFailure(TokenSyncHost& host) {
  CK_BYTE soMaxTries = 0;
  CK_BYTE soTriesLeft = 0;
  CK_BYTE userMaxTries = 0;
  CK_BYTE userTriesLeft = 0;
  if (P11GetPinInfo(soMaxTries, soTriesLeft, userMaxTries, userTriesLeft) != CKR_OK) return;
  if (soTriesLeft == 0) {
    host.ShowNotice(LangText(L"53="));
  } else {
    host.ShowMessage(LangFormat(lang_format::kSoPinTriesLeft, static_cast<int>(soTriesLeft)), MB_ICONERROR);
  }
}
