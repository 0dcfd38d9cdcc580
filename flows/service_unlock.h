#pragma once

#include <vector>

#include "flows/flow_host.h"
#include "ws/service_values.h"

// The forgotten-PIN unlock with the PINs of the service's getRequest answer: the first token
// behaviour's SO PIN and new user PIN deciphered, the user PIN set again with the SO PIN (the session
// logged out after it whatever the token answered), and "66=" with the new PIN once it is set. A
// refusal by the token shows "53=" or "67="; another session's login shows nothing.
enum class ServiceUnlockOutcome {
  Unlocked,
  NotUnlocked,    // the token did not set the PIN
  InvalidAnswer,  // no behaviour, a PIN absent or undecipherable: logged, nothing done or shown
};

ServiceUnlockOutcome UnlockWithServicePins(FlowHost& host, const std::vector<ws::TokenBehavior>& behaviors);
