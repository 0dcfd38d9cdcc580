#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/x509.h>

#include "ws/service_values.h"

// The issuers a caller means when it names a certificate by serial: a serial number names a certificate
// only together with its issuer, as certificate authorities number their certificates each on their own.
//
// A caller means issuers by their exact names (the issuer of a certificate the service delivered, which
// is one of the service's CAs) or, when it knows no exact name, as the service names its CAs: the caName
// of each of its certification profile sets. When it knows neither, the issuer meant is not known.
struct IssuersMeant {
  std::vector<std::string> names;     // exact issuer names, DER-encoded
  std::vector<std::wstring> caNames;  // as the service names its CAs; consulted only without names

  // Just the issuer of that certificate.
  static IssuersMeant IssuerOf(const X509* certificate);

  bool Known() const { return !names.empty() || !caNames.empty(); }

  // Which of these issuers (the issuers of the certificates at hand, each once) are meant, in their
  // order. With exact names known, those alone: a caName never widens them. Otherwise each issuer that a
  // caName names when it names no other of them: a caName that names several different issuers (a CA of
  // another authority may take the service CA's common name) cannot tell which it means, and names none
  // (logged).
  std::vector<const X509_NAME*> AmongIssuers(std::span<const X509_NAME* const> issuers) const;

  bool operator==(const IssuersMeant&) const = default;
};

// How the service's caName names an issuer: equal, ignoring the case of letters and blanks around either,
// to the issuer's commonName (any of them) or to the issuer's whole name in the platform's name text,
// most specific part first ("CN=ZEL Demo CA, O=ZEL, C=VN"). A blank caName names none.
bool CaNameNamesIssuer(std::wstring_view caName, const X509_NAME* issuer);

// The caName of each certification profile set that carries one (not blank), in the answer's order.
std::vector<std::wstring> CaNamesOf(const ws::CertificationProfilesAndCAs& profiles);

// The issuer of each certificate the requests deliver (the certificate element, not blank), once each:
// the service's CAs as its certificates show them.
std::vector<std::string> IssuersOfDelivered(std::span<const ws::CertificateRequest> requests);
