#pragma once

#include <optional>
#include <vector>

#include "flows/certificate_installation.h"
#include "ws/service_context.h"
#include "ws/service_values.h"

// The certificates of an accepted request (sendCsr's answer records), one after the other: a record
// without certificate text is passed over; each other one is confirmed by the holder, installed beside
// its key, its hash lists signed and the installation reported with the request's id. One record's
// failure never stops the others.
// requestType: the request's RequestType (ISSUE, REISSUE), for the confirmation page; requestId: the
// id the page's request carried (absent: none is reported).
void ProcessIssuedCertificates(ws::ServiceContext& service, InstallationHost& host,
                               const std::vector<ws::CertificateRequest>& records, int requestType,
                               std::optional<int> requestId);
