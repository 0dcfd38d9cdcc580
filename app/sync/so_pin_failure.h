#pragma once

#include "app/sync/sync_host.h"

// After a queued PIN operation failed with the SO PIN: the notice "53=" when the SO PIN has no try
// left, else "67=" with the tries left (error icon); nothing when the counters cannot be read.
void ShowSoPinFailure(TokenSyncHost& host);
