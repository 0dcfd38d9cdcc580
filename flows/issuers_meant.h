#pragma once

#include <span>
#include <string>
#include <vector>

#include <openssl/x509.h>

#include "flows/token_certificates.h"
#include "ws/service_values.h"

// The issuers a caller means when it names a certificate by serial: a serial number names a certificate
// only together with its issuer, as certificate authorities number their certificates each on their own.
//
// Issuers are meant by their exact names only, as the service's answers show its CAs: the issuer of a
// certificate the service delivers, and the issuer of a certificate at hand whose thumbprint the
// service's own certificate records list (the service issued both). A common name, such as the caName
// of the service's profile sets, never names an issuer: a CA of another authority may take it. Without
// an exact name the issuer meant is not known.
struct IssuersMeant {
  std::vector<std::string> names;  // exact issuer names, DER-encoded, each once

  // Just the issuer of that certificate.
  static IssuersMeant IssuerOf(const X509* certificate);

  bool Known() const { return !names.empty(); }
  bool Includes(const X509_NAME* issuer) const;
  // The issuer added, unless it is one already.
  void Add(const X509_NAME* issuer);

  bool operator==(const IssuersMeant&) const = default;
};

// The service's CAs as its answers show them: the issuer of each certificate the queued requests deliver
// (the certificate element, not blank), and of each certificate at hand whose thumbprint one of the
// service's certificate records lists (case aside).
IssuersMeant ServiceCasShown(std::span<const ws::CertificateRequest> queued,
                             const std::vector<TokenCertificate>& atHand,
                             std::span<const ws::CertificateInfo> records);
