#include "app/sync/token_behaviors.h"

#include "app/sync/queue_of_removed_token.h"
#include "app/sync/token_emptying.h"
#include "core/lang_format_keys.h"
#include "core/service_enums.h"
#include "flows/service_pins.h"
#include "flows/so_pin_reset.h"
#include "flows/status_report.h"
#include "token/p11_pin.h"

namespace {

bool BlocksUserPin(RequestType code) { return code == LOCK || code == LOST; }

// The PIN that a behaviour working with the SO PIN sets; nothing for any other type.
std::optional<NewPinField> NewPinOf(RequestType code) {
  switch (code) {
    case INITIALIZE:
    case PERMANENT_INITIALZED:
    case UNLOCK:
    case RE_OPERATION:
      return NewPinField::UserPin;
    case CHANGE_SOPIN:
      return NewPinField::SoPin;
    default:
      return std::nullopt;
  }
}

bool EmptiesToken(RequestType code) { return code == INITIALIZE || code == PERMANENT_INITIALZED; }

RequestType CodeOf(const ws::TokenBehavior& behavior) {
  return behavior.type ? RequestTypeFromText(*behavior.type) : UNKNOWN_REQUEST_TYPE;
}

// The PIN work of a behaviour; true when it was done and is to be reported.
bool RunPinOperation(SyncRun& run, RequestType code, const ServicePins& pins) {
  const SoPinOperation operation =
      code == CHANGE_SOPIN ? SoPinOperation::ChangeSoPin : SoPinOperation::ResetUserPin;
  if (RunSoPinOperation(run.host, operation, pins.soPin, pins.newPin) != SoPinOutcome::Done) return false;
  if (EmptiesToken(code)) {
    if (!EmptyToken(pins.newPin.str())) return false;
    run.host.MarkNoCertificate();
  }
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
  for (std::size_t i = 0; i < behaviors.size(); ++i) {
    if (QueueDroppedForRemovedToken(run.host, behaviors.size() - i)) return;
    const ws::TokenBehavior& behavior = behaviors[i];
    const RequestType code = CodeOf(behavior);
    if (BlocksUserPin(code)) {
      P11LockUserPin();
      Report(run, code, nullptr);
      continue;
    }
    const std::optional<NewPinField> needed = NewPinOf(code);
    if (!needed) continue;
    const std::optional<ServicePins> pins = DecipherServicePins(behavior, *needed);
    if (!pins || !RunPinOperation(run, code, *pins)) continue;
    Report(run, code, &*pins);
  }
}
