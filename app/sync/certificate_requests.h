#pragma once

#include <vector>

#include "app/sync/sync_run.h"
#include "ws/service_values.h"

// The certificate requests that the service queued (getTokenInfo's certificateRequests), in order:
//   - re-signing (resigningConfirmationPaperEnabled or resigningAgreementPaperEnabled, any type): the
//     holder confirms the named certificate, the hash lists are signed with it and the signatures
//     reported ("814=" when accepted); nothing is reported unless every signature asked for was made;
//   - a delivered certificate (certificate element not blank, any type): installed as
//     certificate_installation.h says;
//   - ISSUE, REISSUE: the enrolment pages; RENEWAL, CHANGE_INFO: CConfirmReq; COMPENSATION: CAutoRenew;
//   - REVOKE: revocation.h.
// A request without a type, or of another type, is passed over.
void RunCertificateRequests(SyncRun& run, const std::vector<ws::CertificateRequest>& requests);
