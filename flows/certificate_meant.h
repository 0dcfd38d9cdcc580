#pragma once

#include <functional>
#include <string>
#include <vector>

#include "flows/issuers_meant.h"
#include "flows/token_certificates.h"

// The certificate the service means when it names one by thumbprint, by serial number, or both: the one
// to renew, to replace, to revoke or to sign with. One rule for every caller:
//   - a thumbprint is the certificate's exact name: where one is given, the certificate with it (the
//     first) is meant, and none when no certificate at hand has it (it is gone) or when the one with it
//     carries another serial than the one given beside it. The serial never stands in for it;
//   - only where no thumbprint is given, the serial names certificates of the issuers the caller means
//     (issuers_meant.h): certificate authorities number their certificates each on their own, so one
//     token may hold certificates of several issuers with one serial, and a CA's error may give two
//     different certificates of one issuer the same serial. The same certificate stored twice is one
//     certificate. While the issuers meant are not known, a serial names nothing: no certificate goes
//     and no key is used on a guess.
// Thumbprints and serials are compared as MatchThumbprint and MatchSerial compare them. When nothing is
// named the log says why, and the caller goes on as for a certificate that is not on the token.

struct CertificateNaming {
  std::wstring thumbprint;  // empty: none
  std::wstring serialHex;   // hex from the most significant byte; empty: none
};

// The issuers meant, asked for only when a serial has to name the certificate: learning the service's
// CAs may ask the service.
using IssuersMeantSource = std::function<IssuersMeant()>;

// What a serial names besides the issuer.
enum class SerialReach {
  // A renewal, a compensation, a replacement, a signer: the one certificate of the issuers meant with
  // that serial; none when several different ones have it.
  OneCertificate,
  // A revocation (by issuer and serial, which revokes every certificate of that issuer with it): every
  // certificate with that serial from the one issuer meant that has any, once each; none when
  // certificates of several issuers meant carry it.
  EveryCertificateOfTheIssuer,
};

// certificates: those at hand (the token's, in its order).
std::vector<const TokenCertificate*> CertificatesMeant(const std::vector<TokenCertificate>& certificates,
                                                       const CertificateNaming& naming,
                                                       const IssuersMeantSource& issuers, SerialReach reach);

// The one certificate meant (SerialReach::OneCertificate); null when none is.
const TokenCertificate* CertificateMeant(const std::vector<TokenCertificate>& certificates,
                                         const CertificateNaming& naming, const IssuersMeantSource& issuers);
