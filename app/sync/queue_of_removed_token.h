#pragma once

#include <cstddef>

#include "app/sync/sync_host.h"

// Whether a worker goes on with the operations the service queued for its token: once the token has
// been removed, the ones still queued (`left`, the next one included) are dropped and logged, so that
// no page opens for a token that is not there.
bool QueueDroppedForRemovedToken(TokenSyncHost& host, std::size_t left);
