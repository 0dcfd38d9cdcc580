#pragma once

#include <vector>

#include "flows/token_certificates.h"
#include "platform/cert_context.h"
#include "ws/service_context.h"
#include "ws/service_values.h"

// The service's own records of a token's certificates (getCertificateTypes): the request names each
// certificate by its thumbprint, and the service answers with its record of those it knows.

// One certificate request per certificate, in token order, carrying only the certificate's thumbprint;
// none for a token without certificates.
ws::TokenWsRequest CertificateTypesRequest(const std::vector<CertContextPtr>& certificates);

// The service's records of these certificates, asked for on the caller's context for its own needs, not
// at the holder's word: a failure or a refusal is only logged, and gives no records.
std::vector<ws::CertificateInfo> AskServiceRecords(ws::ServiceContext& service,
                                                   const std::vector<TokenCertificate>& certificates);
