#pragma once

#include <optional>

#include "core/pin_transport.h"
#include "ws/service_values.h"

// The two PINs of a token behaviour that works with the SO PIN, deciphered.
struct ServicePins {
  SecretText soPin;
  SecretText newPin;  // the new user PIN, or the new SO PIN
};

enum class NewPinField { UserPin, SoPin };

// sopin and userpin (or newSopin); nothing, logged, when one is absent or cannot be deciphered.
std::optional<ServicePins> DecipherServicePins(const ws::TokenBehavior& behavior, NewPinField field);
