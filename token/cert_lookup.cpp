#include "token/cert_lookup.h"

#include <vector>

#include "core/base64.h"
#include "core/log.h"
#include "platform/text_convert.h"
#include "token/cert_names.h"
#include "token/cert_store.h"
#include "token/p11_objects.h"

CertMatcher MatchThumbprint(const std::wstring& thumbprint) {
  return [thumbprint](const CertContext& certificate) {
    return !thumbprint.empty() && HexTextEquals(Utf8ToWide(GetCertThumbprint(certificate.der())), thumbprint);
  };
}

CertMatcher MatchSerial(const std::wstring& serialHex) {
  return [serialHex](const CertContext& certificate) {
    return !serialHex.empty() && HexTextEquals(Utf8ToWide(GetCertSerialText(certificate)), serialHex);
  };
}

std::string FindCertByThumbprint(const std::wstring& thumbprint) {
  const CertMatcher matches = MatchThumbprint(thumbprint);
  if (const auto store = CertStore::OpenMy()) {
    for (const auto& certificate : store->certificates()) {
      if (matches(*certificate)) return Base64EncodeStd(certificate->der());
    }
    WriteLog("Try find by PKCS#11");
    std::vector<std::wstring> commonNames;
    std::vector<CertContextPtr> certificates;
    std::vector<std::wstring> containerNames;
    P11ReadTokenCertificates(commonNames, certificates, containerNames);
    for (const auto& certificate : certificates) {
      if (matches(*certificate)) return Base64EncodeStd(certificate->der());
    }
  }
  WriteLog("Not found Thumbprint: %s", WideToUtf8(thumbprint).c_str());
  return {};
}
