#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/sync/sync_inputs.h"
#include "ws/service_values.h"

// The report of the token's certificates that a synchronisation sends with getTokenInfo. Entry i
// describes certificate i of the run's inputs.

// The subject text in the service's spelling: doubled quotation marks made single, "S=" as "ST=",
// "Phone=" as "telephoneNumber=" and "OID.0.9.2342.19200300.100.1.1" without its "OID." (every
// occurrence, in this order).
std::wstring NormaliseReportedSubject(std::wstring_view subject);

// One record per certificate with exactly serialNumber (lower-case hex of the serial's bytes, most
// significant first), subjectDn (normalised) and thumbprint (upper-case SHA-1 hex).
std::vector<ws::CertificateRequest> BuildCertificateReport(const std::vector<TokenCertificate>& certificates);
