#pragma once

#include <optional>
#include <vector>

#include "app/sync/sync_host.h"
#include "app/sync/sync_inputs.h"
#include "app/sync/sync_pages.h"
#include "ws/service_context.h"
#include "ws/service_values.h"

// What the steps of one synchronisation run share: the inputs taken when it started, its one service
// context (every request carries the same authentication code and token record), the main window and
// its pages, the certificate report that was sent, and the revocation record of the queued token
// behaviours.
struct SyncRun {
  const TokenSyncInputs& inputs;
  ws::ServiceContext& service;
  TokenSyncHost& host;
  SyncPages& pages;
  std::vector<ws::CertificateRequest> report;
  std::optional<ws::TokenBehavior> revocation;
};
