#pragma once

#include "core/pin_transport.h"
#include "flows/flow_host.h"

// A PIN operation done with the SO PIN that the service sent: the user PIN set again (an unlock, an
// initialisation), or the SO PIN changed.
enum class SoPinOperation { ResetUserPin, ChangeSoPin };

enum class SoPinOutcome {
  Done,
  AlreadyLoggedIn,  // CKR_USER_ALREADY_LOGGED_IN: another session holds the token; nothing shown
  Refused,          // shown as ShowSoPinFailure shows it, or "833=" when the token was removed
};

// Logs the session out, runs the operation as one token operation and logs the session out again
// whatever the token answered (a refused C_InitPIN would leave the SO logged in), then tells the host
// of the log-out. newPin is the new user PIN or the new SO PIN.
SoPinOutcome RunSoPinOperation(FlowHost& host, SoPinOperation operation, const SecretText& soPin,
                               const SecretText& newPin);

// After a PIN operation failed with the SO PIN: the notice "53=" when the SO PIN has no try left, else
// "67=" with the tries left (error icon); nothing when the counters cannot be read.
void ShowSoPinFailure(FlowHost& host);
