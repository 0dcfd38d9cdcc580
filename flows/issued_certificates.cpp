/*
 * Installs each sendCsr answer record that carries certificate text as a queued-request delivery.
 * Each record is stamped with the page's request id first.
 */
#include "flows/issued_certificates.h"

void ProcessIssuedCertificates(ws::ServiceContext& service, InstallationHost& host,
                               const std::vector<ws::CertificateRequest>& records, int requestType,
                               std::optional<int> requestId) {
  for (const ws::CertificateRequest& record : records) {
    if (DeliveredCertificateText(record).empty()) continue;
    ws::CertificateRequest delivered = record;
    // The record is a copy because the input is const; an absent requestId clears any id the
    // record carried.
    delivered.requestId = requestId;
    InstallDeliveredCertificate(service, host, delivered, requestType, DeliveryKind::QueuedRequest);
  }
}
