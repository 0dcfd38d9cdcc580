#include "flows/service_pins.h"

#include "core/log.h"

std::optional<ServicePins> DecipherServicePins(const ws::TokenBehavior& behavior, NewPinField field) {
  const bool newSoPin = field == NewPinField::SoPin;
  const ws::OptionalText& second = newSoPin ? behavior.newSopin : behavior.userpin;
  if (!behavior.sopin || !second) {
    WriteLog("The service's token behaviour lacks its PINs");
    return std::nullopt;
  }
  std::optional<SecretText> soPin = DecryptServicePin(*behavior.sopin, kSoPinField);
  std::optional<SecretText> newPin =
      soPin ? DecryptServicePin(*second, newSoPin ? kNewSoPinField : kUserPinField) : std::nullopt;
  if (!newPin) {
    WriteLog("The service's PINs could not be deciphered");
    return std::nullopt;
  }
  return ServicePins{std::move(*soPin), std::move(*newPin)};
}
