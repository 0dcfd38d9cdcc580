#include "app/sync/sync_run.h"

namespace {

const IssuersMeant& ServiceCasOf(SyncRun& run) {
  if (!run.serviceCas) {
    IssuersMeant learned{IssuersOfDelivered(run.queued), {}};
    if (learned.names.empty()) learned.caNames = run.host.ServiceCaNames();
    run.serviceCas = std::move(learned);
  }
  return *run.serviceCas;
}

}  // namespace

IssuersMeantSource ServiceCasWhenNeeded(SyncRun& run) {
  return [&run] { return ServiceCasOf(run); };
}

IssuersMeant ServiceCasLearned(const SyncRun& run) { return run.serviceCas.value_or(IssuersMeant{}); }
