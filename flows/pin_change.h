#pragma once

#include <string>

// The token side of the PIN change page: the three PINs checked against the token's length limits
// and against each other, then the user PIN changed on the token without a log-in. One token
// operation; a worker's call.
struct PinChangeResult {
  enum class Outcome {
    kChanged,      // "55="
    kNoTokenInfo,  // the token information could not be read ("50=")
    kBadLength,    // a PIN outside minLength..maxLength, or refused by the token as such ("51=")
    kMismatch,     // the new PIN and its confirmation differ ("52=")
    kLocked,       // refused, no tries left ("53=")
    kWrongPin,     // refused, triesLeft left ("54=")
    kSilent,       // refused, and the tries could not be read: nothing is shown
    kTokenRemoved,  // the change never reached the token: it was removed ("833="); no try was counted
  };
  Outcome outcome = Outcome::kSilent;
  unsigned long minLength = 0;
  unsigned long maxLength = 0;
  int triesLeft = 0;
  // The change reached the token, whose session was logged out before it, whatever came of it:
  // nobody is logged in any more.
  bool sessionLoggedOut = false;
};

PinChangeResult ChangeUserPinChecked(const std::wstring& oldPin, const std::wstring& newPin,
                                     const std::wstring& confirmation);
