/*
 * Reads the token's certificates and their names in one P11 call and pairs them into
 * TokenCertificate records. The two public readers differ only in what happens after a partial
 * read: one returns what was read, the other returns nothing.
 */
#include "flows/token_certificates.h"

#include <utility>

#include "token/p11_objects.h"

namespace {

// The list and whether it is all the token holds.
std::pair<std::vector<TokenCertificate>, bool> ReadList() {
  std::vector<std::wstring> commonNames;
  std::vector<CertContextPtr> certificates;
  std::vector<std::wstring> containerNames;
  const bool complete = P11ReadTokenCertificates(commonNames, certificates, containerNames);
  std::vector<TokenCertificate> list;
  list.reserve(certificates.size());
  // The loop runs over the certificates and indexes both name vectors at the same position. Each
  // certificate is moved into its record.
  for (std::size_t i = 0; i < certificates.size(); ++i) {
    list.push_back({commonNames[i], std::move(certificates[i]), containerNames[i]});
  }
  return {std::move(list), complete};
}

}  // namespace

std::vector<TokenCertificate> ReadTokenCertificateList() { return ReadList().first; }

std::optional<std::vector<TokenCertificate>> ReadCompleteTokenCertificateList() {
  auto [list, complete] = ReadList();
  // A partial read is dropped entirely rather than returned.
  if (!complete) return std::nullopt;
  return std::move(list);
}
