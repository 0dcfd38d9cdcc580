/*
 * Keeps the issuer names a caller means as DER strings and matches them with OpenSSL's
 * X509_NAME_cmp. Names that compare equal are held only once. ServiceCasShown feeds Add from two
 * sources: the certificates that queued requests deliver, and the certificates at hand whose
 * thumbprint a service record lists.
 */
#include "flows/issuers_meant.h"

#include <algorithm>

#include "flows/delivered_certificate.h"
#include "platform/openssl_handles.h"
#include "token/cert_lookup.h"
#include "token/cert_text.h"

namespace {

std::string NameDer(const X509_NAME* name) { return ossl::ToDer(name, i2d_X509_NAME); }

bool SameName(const std::string& der, const X509_NAME* name) {
  // d2i_X509_NAME advances the pointer it is given, so a local copy of the data pointer is passed.
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  // A stored DER that does not parse matches no issuer.
  const ossl::X509NamePtr parsed(d2i_X509_NAME(nullptr, &bytes, static_cast<long>(der.size())));
  return parsed && X509_NAME_cmp(parsed.get(), name) == 0;
}

bool OnRecord(const TokenCertificate& entry, std::span<const ws::CertificateInfo> records) {
  return std::any_of(records.begin(), records.end(), [&entry](const ws::CertificateInfo& record) {
    // A record without a thumbprint matches no certificate.
    return record.thumbprint && MatchThumbprint(*record.thumbprint)(*entry.certificate);
  });
}

}  // namespace

IssuersMeant IssuersMeant::IssuerOf(const X509* certificate) {
  IssuersMeant meant;
  meant.Add(X509_get_issuer_name(certificate));
  return meant;
}

bool IssuersMeant::Includes(const X509_NAME* issuer) const {
  return std::any_of(names.begin(), names.end(), [issuer](const std::string& der) { return SameName(der, issuer); });
}

void IssuersMeant::Add(const X509_NAME* issuer) {
  // Includes is checked first, so each issuer is stored once; every check parses each stored name
  // again.
  if (!Includes(issuer)) names.push_back(NameDer(issuer));
}

IssuersMeant ServiceCasShown(std::span<const ws::CertificateRequest> queued,
                             const std::vector<TokenCertificate>& atHand,
                             std::span<const ws::CertificateInfo> records) {
  IssuersMeant shown;
  for (const ws::CertificateRequest& request : queued) {
    const std::wstring text = DeliveredCertificateText(request);
    // An empty text is not parsed, and a text that yields no certificate adds no issuer.
    if (const CertContextPtr delivered = text.empty() ? nullptr : CreateCertContextFromText(text)) {
      shown.Add(X509_get_issuer_name(delivered->x509()));
    }
  }
  for (const TokenCertificate& entry : atHand) {
    if (OnRecord(entry, records)) shown.Add(X509_get_issuer_name(entry.certificate->x509()));
  }
  return shown;
}
