/*
 * Holds the token lock for the whole call. It reads the token's PIN length limits, checks all
 * three PINs against them and against each other, then changes the user PIN. The change's return
 * code decides the outcome. The user's tries left are read only when the token refused for another
 * reason.
 */
#include "flows/pin_change.h"

#include <p11-kit/pkcs11.h>

#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/token_lock.h"

PinChangeResult ChangeUserPinChecked(const std::wstring& oldPin, const std::wstring& newPin,
                                     const std::wstring& confirmation) {
  using Outcome = PinChangeResult::Outcome;
  TokenLock lock;
  PinChangeResult result;
  CK_TOKEN_INFO info{};
  if (P11GetTokenInfo(&info) != 1) {
    result.outcome = Outcome::kNoTokenInfo;
    return result;
  }
  // The limits are filled in before any check, so a kBadLength result carries them for its
  // message.
  result.minLength = info.ulMinPinLen;
  result.maxLength = info.ulMaxPinLen;
  const auto outsideBounds = [&info](const std::wstring& pin) {
    return pin.size() < info.ulMinPinLen || pin.size() > info.ulMaxPinLen;
  };
  // Lengths count wide characters; with limits 4..8, a 3-character old PIN gives kBadLength
  // without a change attempt.
  if (outsideBounds(oldPin) || outsideBounds(newPin) || outsideBounds(confirmation)) {
    result.outcome = Outcome::kBadLength;
    return result;
  }
  if (newPin != confirmation) {
    result.outcome = Outcome::kMismatch;
    return result;
  }

  const CK_RV rv = P11ChangeUserPin(oldPin, newPin);
  // Set once the change call has been made, whatever it returned.
  result.sessionLoggedOut = true;
  if (rv == CKR_OK) {
    result.outcome = Outcome::kChanged;
    return result;
  }
  if (rv == CKR_PIN_LEN_RANGE) {
    result.outcome = Outcome::kBadLength;
    return result;
  }
  if (TokenWasRemoved(rv)) {
    result.outcome = Outcome::kTokenRemoved;
    return result;
  }
  CK_BYTE soMaxTries = 0, soTriesLeft = 0, userMaxTries = 0, userTriesLeft = 0;
  // A failed read leaves kSilent and triesLeft 0.
  if (P11GetPinInfo(soMaxTries, soTriesLeft, userMaxTries, userTriesLeft) != CKR_OK) return result;
  result.triesLeft = userTriesLeft;
  // userTriesLeft 2 gives kWrongPin with triesLeft 2; 0 gives kLocked.
  result.outcome = userTriesLeft == 0 ? Outcome::kLocked : Outcome::kWrongPin;
  return result;
}
