#pragma once

#include "app/sync/sync_run.h"
#include "ws/service_values.h"

// A queued REVOKE: the named certificates (flows/certificate_meant.h; they must be among the
// certificates the run started with) leave the token with their keys, found by the public key each
// certifies and kept while another certificate of the token is for the same key. It needs the PINs of a
// DELETE_REVOKED_CERT behaviour of the same answer: the user PIN is reset with the SO PIN and the
// deletion runs logged in with it. A thumbprint on the token names its one certificate; otherwise the
// serial number names every certificate with it from the one service CA that has any
// (ServiceCasWhenNeeded), and none when certificates of several service CAs, or only of other issuers,
// have it, or when the service's CAs cannot be learned. A request that names none is left for a later
// synchronisation, nothing reset or reported. The removal is reported with setStatusInfo only when every
// named certificate is gone; an accepted report shows nothing.
void RunRevocation(SyncRun& run, const ws::CertificateRequest& request);
