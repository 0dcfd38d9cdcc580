#include "app/sync/sync_run.h"

#include "flows/service_records.h"

namespace {

const IssuersMeant& ServiceCasOf(SyncRun& run) {
  if (!run.serviceCas) {
    const std::vector<ws::CertificateInfo> records = AskServiceRecords(run.service, run.inputs.certificates);
    run.serviceCas = ServiceCasShown(run.queued, run.inputs.certificates, records);
  }
  return *run.serviceCas;
}

}  // namespace

IssuersMeantSource ServiceCasWhenNeeded(SyncRun& run) {
  return [&run] { return ServiceCasOf(run); };
}

IssuersMeant ServiceCasLearned(const SyncRun& run) { return run.serviceCas.value_or(IssuersMeant{}); }
