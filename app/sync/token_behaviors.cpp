#include "app/sync/token_behaviors.h"

#include "app/sync/so_pin_failure.h"
#include "app/sync/status_report.h"
#include "app/sync/token_emptying.h"
#include "core/lang_format_keys.h"
#include "core/pin_transport.h"
#include "core/service_enums.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/token_lock.h"

namespace {

enum class PinsNeeded { SoAndUser, SoAndNewSo };

bool BlocksUserPin(RequestType code) { return code == LOCK || code == LOST; }

// The PINs of a behaviour that works with the SO PIN; nothing for any other type.
std::optional<PinsNeeded> PinsOf(RequestType code) {
  switch (code) {
    case INITIALIZE:
    case PERMANENT_INITIALZED:
    case UNLOCK:
    case RE_OPERATION:
      return PinsNeeded::SoAndUser;
    case CHANGE_SOPIN:
      return PinsNeeded::SoAndNewSo;
    default:
      return std::nullopt;
  }
}

bool EmptiesToken(RequestType code) { return code == INITIALIZE || code == PERMANENT_INITIALZED; }

RequestType CodeOf(const ws::TokenBehavior& behavior) {
  return behavior.type ? RequestTypeFromText(*behavior.type) : UNKNOWN_REQUEST_TYPE;
}

// The SO PIN and the PIN it sets (the new user PIN, or the new SO PIN).
struct ServicePins {
  SecretText soPin;
  SecretText newPin;
};

std::optional<ServicePins> DecipherPins(const ws::TokenBehavior& behavior, PinsNeeded needed) {
  const bool newSoPin = needed == PinsNeeded::SoAndNewSo;
  const ws::OptionalText& second = newSoPin ? behavior.newSopin : behavior.userpin;
  if (!behavior.sopin || !second) return std::nullopt;
  std::optional<SecretText> soPin = DecryptServicePin(*behavior.sopin, kSoPinField);
  if (!soPin) return std::nullopt;
  std::optional<SecretText> newPin = DecryptServicePin(*second, newSoPin ? kNewSoPinField : kUserPinField);
  if (!newPin) return std::nullopt;
  return ServicePins{std::move(*soPin), std::move(*newPin)};
}

// The PIN work of a behaviour; true when it was done and is to be reported.
bool RunPinOperation(SyncRun& run, RequestType code, const ServicePins& pins) {
  CK_RV rv = CKR_OK;
  {
    TokenLock lock;
    P11Logout();
    rv = code == CHANGE_SOPIN ? P11ChangeSoPin(pins.soPin.str(), pins.newPin.str())
                              : P11ResetUserPin(pins.soPin.str(), pins.newPin.str());
  }
  run.host.SessionLoggedOut();
  if (rv == CKR_USER_ALREADY_LOGGED_IN) return false;
  if (rv != CKR_OK) {
    ShowSoPinFailure(run.host);
    return false;
  }
  if (EmptiesToken(code)) {
    if (!EmptyToken(pins.newPin.str())) return false;
    run.host.MarkNoCertificate();
    return true;
  }
  P11Logout();
  return true;
}

void Report(SyncRun& run, RequestType code, const ServicePins* pins) {
  ws::TokenBehavior record;
  record.type = RequestTypeToText(code);
  ws::TokenWsRequest request;
  request.tokenBehaviors.push_back(std::move(record));
  if (SendStatusReport(run.service, run.host, request) != ReportOutcome::Accepted || pins == nullptr) return;
  if (EmptiesToken(code)) {
    const SecretText message(LangFormat(lang_format::kInitialisedNewPin, pins->newPin.str()));
    run.host.ShowMessage(message.str(), MB_ICONINFORMATION);
  } else if (code == UNLOCK || code == RE_OPERATION) {
    const SecretText message(LangFormat(lang_format::kUnlockedNewPin, pins->newPin.str()));
    run.host.ShowMessage(message.str(), MB_ICONINFORMATION);
  }
}

}  // namespace

std::optional<ws::TokenBehavior> RevocationRecordOf(const std::vector<ws::TokenBehavior>& behaviors) {
  std::optional<ws::TokenBehavior> record;
  for (const ws::TokenBehavior& behavior : behaviors) {
    if (CodeOf(behavior) == DELETE_REVOKED_CERT) record = behavior;
  }
  return record;
}

void RunTokenBehaviors(SyncRun& run, const std::vector<ws::TokenBehavior>& behaviors) {
  for (const ws::TokenBehavior& behavior : behaviors) {
    const RequestType code = CodeOf(behavior);
    if (BlocksUserPin(code)) {
      P11LockUserPin();
      Report(run, code, nullptr);
      continue;
    }
    const std::optional<PinsNeeded> needed = PinsOf(code);
    if (!needed) continue;
    const std::optional<ServicePins> pins = DecipherPins(behavior, *needed);
    if (!pins || !RunPinOperation(run, code, *pins)) continue;
    Report(run, code, &*pins);
  }
}
