#include "flows/issuers_meant.h"

#include <algorithm>
#include <iterator>

#include "core/log.h"
#include "core/text_helpers.h"
#include "flows/delivered_certificate.h"
#include "platform/name_text.h"
#include "platform/openssl_handles.h"
#include "platform/text_convert.h"
#include "token/cert_text.h"

namespace {

std::string NameDer(const X509_NAME* name) { return ossl::ToDer(name, i2d_X509_NAME); }

bool SameName(const std::string& der, const X509_NAME* name) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  const ossl::X509NamePtr parsed(d2i_X509_NAME(nullptr, &bytes, static_cast<long>(der.size())));
  return parsed && X509_NAME_cmp(parsed.get(), name) == 0;
}

bool SameText(std::wstring_view a, std::wstring_view b) {
  return EqualsIgnoringCase(TrimWhiteSpace(a), TrimWhiteSpace(b));
}

}  // namespace

IssuersMeant IssuersMeant::IssuerOf(const X509* certificate) {
  return IssuersMeant{{NameDer(X509_get_issuer_name(certificate))}, {}};
}

std::vector<const X509_NAME*> IssuersMeant::AmongIssuers(std::span<const X509_NAME* const> issuers) const {
  std::vector<const X509_NAME*> meant;
  if (!names.empty()) {
    std::copy_if(issuers.begin(), issuers.end(), std::back_inserter(meant), [this](const X509_NAME* issuer) {
      return std::any_of(names.begin(), names.end(),
                         [issuer](const std::string& der) { return SameName(der, issuer); });
    });
    return meant;
  }
  for (const std::wstring& caName : caNames) {
    std::vector<const X509_NAME*> named;
    std::copy_if(issuers.begin(), issuers.end(), std::back_inserter(named),
                 [&caName](const X509_NAME* issuer) { return CaNameNamesIssuer(caName, issuer); });
    if (named.size() > 1) {
      WriteLog("The service's CA name \"%s\" names %zu different issuers of the certificates at hand: it names none",
               WideToUtf8(caName).c_str(), named.size());
    }
    if (named.size() != 1) continue;
    const X509_NAME* issuer = named.front();
    const bool already = std::any_of(meant.begin(), meant.end(),
                                     [issuer](const X509_NAME* seen) { return X509_NAME_cmp(seen, issuer) == 0; });
    if (!already) meant.push_back(issuer);
  }
  return meant;
}

bool CaNameNamesIssuer(std::wstring_view caName, const X509_NAME* issuer) {
  if (TrimWhiteSpace(caName).empty()) return false;
  for (const NameRdn& rdn : NameRdns(issuer, false)) {
    for (const NameAttribute& attribute : rdn) {
      if (attribute.key == L"CN" && SameText(caName, attribute.value)) return true;
    }
  }
  return SameText(caName, NameToText(issuer, true));
}

std::vector<std::wstring> CaNamesOf(const ws::CertificationProfilesAndCAs& profiles) {
  std::vector<std::wstring> caNames;
  for (const ws::CertificationProfiles& set : profiles.certificationProfiles) {
    if (set.caName && !TrimWhiteSpace(*set.caName).empty()) caNames.push_back(*set.caName);
  }
  return caNames;
}

std::vector<std::string> IssuersOfDelivered(std::span<const ws::CertificateRequest> requests) {
  std::vector<std::string> issuers;
  for (const ws::CertificateRequest& request : requests) {
    const std::wstring text = DeliveredCertificateText(request);
    const CertContextPtr delivered = text.empty() ? nullptr : CreateCertContextFromText(text);
    if (!delivered) continue;
    std::string issuer = NameDer(X509_get_issuer_name(delivered->x509()));
    if (std::find(issuers.begin(), issuers.end(), issuer) == issuers.end()) issuers.push_back(std::move(issuer));
  }
  return issuers;
}
