/*
 * Runs a user-PIN reset or an SO-PIN change with the service's SO PIN under the token lock, with a
 * logout before and after it. It then turns the CK_RV into an outcome. On a refusal it shows
 * either the removal message or the SO PIN's remaining tries.
 */
#include "flows/so_pin_reset.h"

#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/token_lock.h"

SoPinOutcome RunSoPinOperation(FlowHost& host, SoPinOperation operation, const SecretText& soPin,
                               const SecretText& newPin) {
  CK_RV rv = CKR_OK;
  {
    TokenLock lock;
    // Logging out first starts the operation with no login held by this session.
    P11Logout();
    rv = operation == SoPinOperation::ChangeSoPin ? P11ChangeSoPin(soPin.str(), newPin.str())
                                                  : P11ResetUserPin(soPin.str(), newPin.str());
    P11Logout();
  }
  // The host is told after the lock is released and on every path, because the session has been
  // logged out whatever the token answered.
  host.SessionLoggedOut();
  if (rv == CKR_OK) return SoPinOutcome::Done;
  if (rv == CKR_USER_ALREADY_LOGGED_IN) return SoPinOutcome::AlreadyLoggedIn;
  if (TokenWasRemoved(rv)) {
    host.ShowError(LangText(L"833="));
  } else {
    ShowSoPinFailure(host);
  }
  return SoPinOutcome::Refused;
}

void ShowSoPinFailure(FlowHost& host) {
  CK_BYTE soMaxTries = 0;
  CK_BYTE soTriesLeft = 0;
  CK_BYTE userMaxTries = 0;
  CK_BYTE userTriesLeft = 0;
  if (P11GetPinInfo(soMaxTries, soTriesLeft, userMaxTries, userTriesLeft) != CKR_OK) return;
  // Zero tries left gets a notice, not an error. Any other count is formatted into the message,
  // for example 2 gives kSoPinTriesLeft with 2.
  if (soTriesLeft == 0) {
    host.ShowNotice(LangText(L"53="));
  } else {
    host.ShowError(LangFormat(lang_format::kSoPinTriesLeft, static_cast<int>(soTriesLeft)));
  }
}
