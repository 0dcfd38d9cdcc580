#pragma once

#include <optional>
#include <string>

#include "app/sync/sync_pages.h"
#include "platform/cert_context.h"
#include "ws/service_values.h"

// Prepared renewals that the service queued for a certificate on the token. Each gives nothing when
// a required element is absent or keysize is 0 or odd; the request is then passed over. The certificate
// it names is named by the run (flows/certificate_meant.h), which then hands its thumbprint and the
// service's CAs it learned to the page.

// RENEWAL or CHANGE_INFO for CConfirmReq: needs sessionId, subjectDn, certificationProfileId and
// oldSerialNumber.
std::optional<PreparedRenewal> PreparedRenewalOf(const ws::CertificateRequest& request, int requestType,
                                                 const std::string& endpoint);

// COMPENSATION for CAutoRenew: needs sessionId and oldSerialNumber; the prompt (CompensationPrompt) and
// the thumbprint come once the run has named the certificate.
std::optional<CompensationRenewal> CompensationOf(const ws::CertificateRequest& request, const std::string& endpoint);

// The five-line prompt of a COMPENSATION ("284=" with the common name, "285=" with the serial text,
// "286=" with the expiry time, "287=", "288="), every "&" doubled so that the page's label shows it.
std::wstring CompensationPrompt(const std::wstring& commonName, const std::wstring& oldSerialNumber,
                                const CertContext& certificate);
