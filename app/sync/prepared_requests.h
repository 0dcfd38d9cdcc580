#pragma once

#include "app/sync/sync_host.h"
#include "app/sync/sync_inputs.h"
#include "app/sync/sync_pages.h"

// The body of the main window's GetRequestThread, started after the holder chose a request with an
// authentication code (m_strAuthCode not empty). getRequest (behind the wait window) fetches what the
// service holds for the code; its entries are handled in the service's order, each only after the
// pages and boxes of the one before have closed:
//   - an entry whose certificate element is not blank is installed and reported
//     (certificate_installation.h; the certificate it replaces is named by thumbprint);
//   - otherwise an entry with a sessionId of type ISSUE or REISSUE opens its enrolment page
//     (prepared_enrolment.h);
//   - anything else is passed over.
// A failed getRequest shows "305=", a refusal the service's message. Every request of the run uses one
// service context. Returns 0; exceptions are caught and logged.
int RunPreparedRequests(const PreparedRequestInputs& inputs, TokenSyncHost& host, SyncPages& pages);
