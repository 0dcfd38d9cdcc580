#pragma once

#include <optional>
#include <string>

#include "app/sync/sync_host.h"
#include "app/sync/sync_pages.h"
#include "ws/service_values.h"

// A prepared ISSUE or REISSUE that the service holds for the token, completed by the holder on the
// enrolment page (CRegCert or CReIssueCert).

// The page's values, or nothing when a required element is absent or keysize is 0 or odd (the
// request is then passed over). ISSUE needs sessionId, subjectDn, phoneContract, emailContract and
// certificationProfileId; REISSUE needs sessionId, subjectDn and certificationProfileId, and without
// generateNewKeyPair also pkcs8PrivateKey and, unless encryptionId is 3, encryptionKey. Any other
// type gives nothing.
std::optional<PreparedEnrolment> PreparedEnrolmentOf(const ws::CertificateRequest& request, int requestType,
                                                     const std::string& endpoint);

// Fetches the certification profiles when the main window has none, runs the page and, when the
// holder completed it (IDOK with an accepted certificate request), sets the token state to 3 and
// clears the no-certificate flag (rebuilding the tree when it was set).
void RunPreparedEnrolment(TokenSyncHost& host, SyncPages& pages, const PreparedEnrolment& values);

// A key size the token can make: not 0 and even.
bool UsableKeySize(int keySize);
