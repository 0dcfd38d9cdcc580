/*
 * Checks the service's getRequest answer, deciphers the first behaviour's SO PIN and new user PIN,
 * and sets the user PIN again through RunSoPinOperation. That call logs out and shows any refusal
 * itself, so only a completed reset shows something here: the new PIN.
 */
#include "flows/service_unlock.h"

#include "core/lang_format_keys.h"
#include "core/log.h"
#include "flows/service_pins.h"
#include "flows/so_pin_reset.h"

ServiceUnlockOutcome UnlockWithServicePins(FlowHost& host, const std::vector<ws::TokenBehavior>& behaviors) {
  if (behaviors.empty()) {
    WriteLog("Invalid response");
    return ServiceUnlockOutcome::InvalidAnswer;
  }
  const ws::TokenBehavior& behavior = behaviors.front();
  if (!behavior.sopin) {
    WriteLog("Invalid response. sopin is NULL");
    return ServiceUnlockOutcome::InvalidAnswer;
  }
  if (!behavior.userpin) {
    WriteLog("Invalid response. userpin is NULL");
    return ServiceUnlockOutcome::InvalidAnswer;
  }
  // An empty optional means the PINs could not be deciphered, and that counts as an invalid answer
  // like an absent PIN.
  const std::optional<ServicePins> pins = DecipherServicePins(behavior, NewPinField::UserPin);
  if (!pins) return ServiceUnlockOutcome::InvalidAnswer;
  if (RunSoPinOperation(host, SoPinOperation::ResetUserPin, pins->soPin, pins->newPin) != SoPinOutcome::Done) {
    return ServiceUnlockOutcome::NotUnlocked;
  }
  // The message carries the new PIN in clear, so it is held in a SecretText like the PINs
  // themselves.
  const SecretText message(LangFormat(lang_format::kUnlockedNewPin, pins->newPin.str()));
  host.ShowInformation(message.str());
  return ServiceUnlockOutcome::Unlocked;
}
