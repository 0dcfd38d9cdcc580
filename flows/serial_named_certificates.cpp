#include "flows/serial_named_certificates.h"

#include <algorithm>

#include "core/log.h"
#include "platform/text_convert.h"
#include "token/cert_lookup.h"

namespace {

bool SameIssuer(const TokenCertificate& entry, const X509_NAME* issuer) {
  return X509_NAME_cmp(X509_get_issuer_name(entry.certificate->x509()), issuer) == 0;
}

std::size_t IssuerCount(const std::vector<const TokenCertificate*>& certificates) {
  std::vector<const X509_NAME*> issuers;
  for (const TokenCertificate* entry : certificates) {
    const bool known = std::any_of(issuers.begin(), issuers.end(),
                                   [entry](const X509_NAME* issuer) { return SameIssuer(*entry, issuer); });
    if (!known) issuers.push_back(X509_get_issuer_name(entry->certificate->x509()));
  }
  return issuers.size();
}

}  // namespace

std::vector<const TokenCertificate*> CertificatesNamedBySerial(const std::vector<TokenCertificate>& onToken,
                                                               const std::wstring& serialHex,
                                                               const X509_NAME* issuerMeant) {
  const CertMatcher matches = MatchSerial(serialHex);
  std::vector<const TokenCertificate*> named;
  for (const TokenCertificate& entry : onToken) {
    if (matches(*entry.certificate)) named.push_back(&entry);
  }
  const std::size_t issuers = IssuerCount(named);
  if (issuers <= 1) return named;

  const std::string serial = WideToUtf8(serialHex);
  if (issuerMeant == nullptr) {
    WriteLog("Serial number %s is that of certificates from %zu issuers on the token and the issuer meant is not "
             "known: none of them is taken",
             serial.c_str(), issuers);
    return {};
  }
  std::erase_if(named, [issuerMeant](const TokenCertificate* entry) { return !SameIssuer(*entry, issuerMeant); });
  if (named.empty()) {
    WriteLog("Serial number %s is that of certificates from %zu issuers on the token, none from the issuer meant: "
             "none of them is taken",
             serial.c_str(), issuers);
  }
  return named;
}
