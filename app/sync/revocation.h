#pragma once

#include "app/sync/sync_run.h"
#include "ws/service_values.h"

// A queued REVOKE: the named certificate (by thumbprint, else by serial number; it must be in the
// run's report) leaves the token with its keys, found by the public key it certifies and kept while
// another certificate of the token is for the same key. It needs the PINs of a DELETE_REVOKED_CERT behaviour
// of the same answer: the user PIN is reset with the SO PIN and the deletion runs logged in with it.
// By thumbprint only the first match goes, by serial number every match. The removal is reported with
// setStatusInfo only when every matching certificate is gone; an accepted report shows nothing.
void RunRevocation(SyncRun& run, const ws::CertificateRequest& request);
