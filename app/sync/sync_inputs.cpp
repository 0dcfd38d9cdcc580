#include "app/sync/sync_inputs.h"

#include <algorithm>

std::vector<TokenCertificate> CopyTokenCertificates(const std::vector<std::wstring>& commonNames,
                                                    const std::vector<CertContextPtr>& certificates,
                                                    const std::vector<std::wstring>& containerNames) {
  const std::size_t count = std::min({commonNames.size(), certificates.size(), containerNames.size()});
  std::vector<TokenCertificate> copies;
  copies.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!certificates[i]) continue;
    copies.push_back({commonNames[i], CertContext::FromEncoded(certificates[i]->der()), containerNames[i]});
  }
  return copies;
}
