#pragma once

#include <optional>
#include <vector>

#include "app/sync/sync_run.h"
#include "ws/service_values.h"

// The token behaviours that the service queued (getTokenInfo's tokenBehaviors), carried out in order
// and each reported with setStatusInfo:
//   INITIALIZE, PERMANENT_INITIALZED  reset the user PIN with the SO PIN, then empty the token; "71="
//   UNLOCK, RE_OPERATION              reset the user PIN with the SO PIN; "66="
//   CHANGE_SOPIN                      change the SO PIN
//   LOCK, LOST                        block the user PIN (reported whatever the token answered)
//   DELETE_REVOKED_CERT               nothing here: its PINs serve a queued REVOKE
// A behaviour whose PINs are missing or cannot be deciphered is passed over. A PIN operation that the
// token refuses shows "53=" or "67=" and is not reported; an initialisation is reported only when the
// token was emptied completely. The messages "71=" and "66=" hold the new user PIN.
void RunTokenBehaviors(SyncRun& run, const std::vector<ws::TokenBehavior>& behaviors);

// The last DELETE_REVOKED_CERT behaviour of the list.
std::optional<ws::TokenBehavior> RevocationRecordOf(const std::vector<ws::TokenBehavior>& behaviors);
