#include "app/sync/sync_run.h"

const IssuersMeant& ServiceCasOf(SyncRun& run) {
  if (!run.serviceCas) run.serviceCas = IssuersMeant{IssuersOfDelivered(run.queued), run.host.ServiceCaNames()};
  return *run.serviceCas;
}

IssuersMeantSource ServiceCasWhenNeeded(SyncRun& run) {
  return [&run] { return ServiceCasOf(run); };
}

IssuersMeant ServiceCasLearned(const SyncRun& run) { return run.serviceCas.value_or(IssuersMeant{}); }
