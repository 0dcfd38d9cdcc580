#pragma once

#include "app/sync/sync_host.h"
#include "app/sync/sync_inputs.h"
#include "app/sync/sync_pages.h"

// The synchronisation of an inserted token with the token-management service, the body of the
// main window's TokenSyncThread. It runs on that worker after the token-inserted worker has opened
// the session, read the serial and the certificates and rebuilt the tree:
//   1. the token state becomes 3;
//   2. getTokenInfo reports the token and each of its certificates (serial number, subject,
//      thumbprint); a failed call re-applies the ticker and ends the run, a refusal shows the
//      service's message and ends it;
//   3. the answer sets allowMultipleCertificatePerToken, the ticker (sticker), the pushed notice with
//      its link, the contact-data prompt (CCusInfo, at most kContactPromptRounds times) and the menu
//      link;
//   4. the queued token behaviours run (token_behaviors.h), then the queued certificate requests
//      (certificate_requests.h).
// Every request of the run uses one service context. Returns 0, or 1 when the contact-data prompt
// ended the run because the token session could not be reopened. Exceptions are caught and logged.
int RunTokenSync(const TokenSyncInputs& inputs, TokenSyncHost& host, SyncPages& pages);

// How often the contact-data page is shown when the holder keeps leaving it without confirming (its
// own service calls may keep failing); then the run goes on without the data.
inline constexpr int kContactPromptRounds = 3;
