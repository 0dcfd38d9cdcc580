#pragma once

#include <optional>
#include <span>
#include <vector>

#include "app/sync/sync_host.h"
#include "app/sync/sync_inputs.h"
#include "app/sync/sync_pages.h"
#include "flows/certificate_meant.h"
#include "ws/service_context.h"
#include "ws/service_values.h"

// What the steps of one synchronisation run share: the inputs taken when it started, its one service
// context (every request carries the same authentication code and token record), the main window and
// its pages, the certificate report that was sent, the revocation record of the queued token
// behaviours, and the answer's certificate requests with what the run learned of the service's CAs.
struct SyncRun {
  const TokenSyncInputs& inputs;
  ws::ServiceContext& service;
  TokenSyncHost& host;
  SyncPages& pages;
  std::vector<ws::CertificateRequest> report;
  std::optional<ws::TokenBehavior> revocation;
  std::span<const ws::CertificateRequest> queued{};
  std::optional<IssuersMeant> serviceCas{};
};

// The service's CAs for the one rule (flows/certificate_meant.h), learned only when a serial has to name
// a certificate, then kept for the run: exact issuer names as the service's answers show them, from the
// certificates the answer delivers and from the run's certificates that the service's own records list
// (getCertificateTypes, asked for on the run's context silently: the holder did not ask, so a failure or
// a refusal is only logged). Every run asks anew: a request left for later is tried again.
IssuersMeantSource ServiceCasWhenNeeded(SyncRun& run);
// What the run has learned of them so far: nothing when no serial had to name a certificate yet.
IssuersMeant ServiceCasLearned(const SyncRun& run);
