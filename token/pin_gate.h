#pragma once

#include <string>

// The token side of the main window's PIN gate: the PIN checked against the token's length limits,
// then a login as the user. One token operation; a worker's call.
struct PinGateResult {
  enum class Outcome {
    kPassed,
    kNoTokenInfo,  // the token information could not be read ("50=")
    kBadLength,    // outside minLength..maxLength ("51=")
    kLocked,       // refused, no tries left ("53=")
    kWrongPin,     // refused, triesLeft left ("54=")
    kSilent,       // refused, and the tries could not be read: nothing is shown
    kTokenRemoved,  // the login never reached the token: it was removed ("833="); no try was counted
  };
  Outcome outcome = Outcome::kSilent;
  unsigned long minLength = 0;
  unsigned long maxLength = 0;
  int triesLeft = 0;
};

PinGateResult CheckPinAndLogIn(const std::wstring& pin);
