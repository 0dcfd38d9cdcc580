/*
 * Picks the token certificates that a service naming refers to. CertificatesMeant takes the
 * thumbprint path whenever a thumbprint is given, takes the serial path otherwise, and returns
 * nothing when neither is given. Both paths start from Matching, which skips repeated DER copies
 * and keeps the token's order. The serial path asks the issuers source only after some certificate
 * carries the serial. It then keeps only certificates of issuers meant, and it gives nothing when
 * more than one issuer remains or, for OneCertificate, when more than one certificate remains.
 * CertificateMeant is the single-certificate form.
 */
#include "flows/certificate_meant.h"

#include <algorithm>

#include "core/log.h"
#include "platform/text_convert.h"
#include "token/cert_lookup.h"

namespace {

// The returned name points into the entry's X509 object, so it is valid only while that
// certificate lives.
const X509_NAME* IssuerOf(const TokenCertificate* entry) { return X509_get_issuer_name(entry->certificate->x509()); }

bool SameIssuer(const X509_NAME* a, const X509_NAME* b) { return X509_NAME_cmp(a, b) == 0; }

// The certificates that match, each once (the first of its copies), in their order.
std::vector<const TokenCertificate*> Matching(const std::vector<TokenCertificate>& certificates,
                                              const CertMatcher& matches) {
  std::vector<const TokenCertificate*> matching;
  for (const TokenCertificate& entry : certificates) {
    // A copy is found by equal DER bytes among the entries already kept, so the first of several
    // copies is the one returned.
    const bool copy = std::any_of(matching.begin(), matching.end(), [&entry](const TokenCertificate* seen) {
      return seen->certificate->der() == entry.certificate->der();
    });
    if (!copy && matches(*entry.certificate)) matching.push_back(&entry);
  }
  return matching;
}

// The issuers of the certificates, each once, in their order.
std::vector<const X509_NAME*> IssuersOf(const std::vector<const TokenCertificate*>& certificates) {
  std::vector<const X509_NAME*> issuers;
  for (const TokenCertificate* entry : certificates) {
    const X509_NAME* issuer = IssuerOf(entry);
    // Issuers are equal when X509_NAME_cmp finds no difference, so two distinct certificate
    // objects of one CA count once.
    const bool seen = std::any_of(issuers.begin(), issuers.end(),
                                  [issuer](const X509_NAME* other) { return SameIssuer(other, issuer); });
    if (!seen) issuers.push_back(issuer);
  }
  return issuers;
}

std::vector<const TokenCertificate*> NamedByThumbprint(const std::vector<TokenCertificate>& certificates,
                                                       const CertificateNaming& naming) {
  // Only the first match is used; other certificates with the same thumbprint are ignored.
  const std::vector<const TokenCertificate*> named = Matching(certificates, MatchThumbprint(naming.thumbprint));
  const std::string thumbprint = WideToUtf8(naming.thumbprint);
  if (named.empty()) {
    WriteLog("Thumbprint %s is on no certificate of the token: none is taken", thumbprint.c_str());
    return {};
  }
  // A serial given beside a thumbprint only checks the thumbprint's certificate: a mismatch yields
  // nothing, and it never falls back to a search by serial.
  if (!naming.serialHex.empty() && !MatchSerial(naming.serialHex)(*named.front()->certificate)) {
    WriteLog("Thumbprint %s names a certificate whose serial number is not %s: none is taken", thumbprint.c_str(),
             WideToUtf8(naming.serialHex).c_str());
    return {};
  }
  return {named.front()};
}

std::vector<const TokenCertificate*> NamedBySerial(const std::vector<TokenCertificate>& certificates,
                                                   const std::wstring& serialHex, const IssuersMeantSource& issuers,
                                                   SerialReach reach) {
  std::vector<const TokenCertificate*> named = Matching(certificates, MatchSerial(serialHex));
  const std::string serial = WideToUtf8(serialHex);
  if (named.empty()) {
    WriteLog("Serial number %s is on no certificate of the token", serial.c_str());
    return {};
  }
  // The source is called only here, after some certificate has the serial, so a serial absent from
  // the token never starts the issuers lookup.
  const IssuersMeant meant = issuers();
  if (!meant.Known()) {
    WriteLog("Serial number %s names no certificate: the service's CAs are not known", serial.c_str());
    return {};
  }
  // erase_if keeps the order of the remaining entries, so the token's order survives into the
  // result.
  std::erase_if(named, [&meant](const TokenCertificate* entry) { return !meant.Includes(IssuerOf(entry)); });
  if (named.empty()) {
    WriteLog("Serial number %s is on no certificate of the issuer meant: none is taken", serial.c_str());
    return {};
  }
  // Example: one serial on a certificate of CA A and on one of CA B, both meant, gives carrying 2
  // and no result for either reach.
  if (const std::size_t carrying = IssuersOf(named).size(); carrying > 1) {
    WriteLog("Serial number %s is on certificates of %zu issuers meant: none is taken", serial.c_str(), carrying);
    return {};
  }
  // Example: two different certificates of CA A with one serial give nothing here, but
  // EveryCertificateOfTheIssuer returns both.
  if (reach == SerialReach::OneCertificate && named.size() > 1) {
    WriteLog("Serial number %s is on %zu different certificates of the issuer meant: none is taken", serial.c_str(),
             named.size());
    return {};
  }
  return named;
}

}  // namespace

std::vector<const TokenCertificate*> CertificatesMeant(const std::vector<TokenCertificate>& certificates,
                                                       const CertificateNaming& naming,
                                                       const IssuersMeantSource& issuers, SerialReach reach) {
  // A thumbprint wins whenever present; the serial is then consulted only as its cross-check.
  if (!naming.thumbprint.empty()) return NamedByThumbprint(certificates, naming);
  if (naming.serialHex.empty()) return {};
  return NamedBySerial(certificates, naming.serialHex, issuers, reach);
}

const TokenCertificate* CertificateMeant(const std::vector<TokenCertificate>& certificates,
                                         const CertificateNaming& naming, const IssuersMeantSource& issuers) {
  const std::vector<const TokenCertificate*> named =
      CertificatesMeant(certificates, naming, issuers, SerialReach::OneCertificate);
  // With OneCertificate, every path returns at most one entry, so front is the only candidate.
  return named.empty() ? nullptr : named.front();
}
