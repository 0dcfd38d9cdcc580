#include "token/pin_gate.h"

#include <p11-kit/pkcs11.h>

#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/token_lock.h"

PinGateResult CheckPinAndLogIn(const std::wstring& pin) {
  TokenLock lock;
  PinGateResult result;
  CK_TOKEN_INFO info{};
  if (P11GetTokenInfo(&info) != 1) {
    result.outcome = PinGateResult::Outcome::kNoTokenInfo;
    return result;
  }
  result.minLength = info.ulMinPinLen;
  result.maxLength = info.ulMaxPinLen;
  if (pin.size() < info.ulMinPinLen || pin.size() > info.ulMaxPinLen) {
    result.outcome = PinGateResult::Outcome::kBadLength;
    return result;
  }
  const CK_RV rv = P11LoginUser(pin);
  if (rv == CKR_OK) {  // a login already in place counts as done
    result.outcome = PinGateResult::Outcome::kPassed;
    return result;
  }
  if (TokenWasRemoved(rv)) {
    result.outcome = PinGateResult::Outcome::kTokenRemoved;
    return result;
  }
  CK_BYTE soMaxTries = 0, soTriesLeft = 0, userMaxTries = 0, userTriesLeft = 0;
  if (P11GetPinInfo(soMaxTries, soTriesLeft, userMaxTries, userTriesLeft) != CKR_OK) return result;
  result.triesLeft = userTriesLeft;
  result.outcome = userTriesLeft == 0 ? PinGateResult::Outcome::kLocked : PinGateResult::Outcome::kWrongPin;
  return result;
}
