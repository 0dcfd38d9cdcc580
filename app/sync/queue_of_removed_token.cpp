#include "app/sync/queue_of_removed_token.h"

#include "core/log.h"

bool QueueDroppedForRemovedToken(TokenSyncHost& host, std::size_t left) {
  if (!host.TokenRemoved()) return false;
  WriteLog("The token was removed: %zu queued operations dropped", left);
  return true;
}
