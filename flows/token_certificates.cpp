#include "flows/token_certificates.h"

#include "token/p11_objects.h"

std::vector<TokenCertificate> ReadTokenCertificateList() {
  std::vector<std::wstring> commonNames;
  std::vector<CertContextPtr> certificates;
  std::vector<std::wstring> containerNames;
  P11ReadTokenCertificates(commonNames, certificates, containerNames);
  std::vector<TokenCertificate> list;
  list.reserve(certificates.size());
  for (std::size_t i = 0; i < certificates.size(); ++i) {
    list.push_back({commonNames[i], std::move(certificates[i]), containerNames[i]});
  }
  return list;
}
