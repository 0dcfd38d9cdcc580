/*
 * Reads the token's certificates into three index-aligned lists, then turns them into the
 * synchronisation's own list of certificate records.
 */
#include "app/token_certificates.h"

#include <algorithm>

#include "token/p11_objects.h"

TokenCertificates ReadTokenCertificates() {
  TokenCertificates certificates;
  certificates.complete = P11ReadTokenCertificates(certificates.names, certificates.contexts, certificates.containers);
  return certificates;
}

std::vector<TokenCertificate> ShareForSync(const TokenCertificates& certificates) {
  const auto& names = certificates.names;
  const auto& contexts = certificates.contexts;
  const auto& containers = certificates.containers;
  // Only indices present in all three lists are paired: with 3 names, 3 contexts and 2 containers,
  // only the first 2 are taken.
  const std::size_t count = std::min({names.size(), contexts.size(), containers.size()});
  std::vector<TokenCertificate> shared;
  shared.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // A null context is skipped, so the result can be shorter than count and its positions need
    // not match the lists'.
    if (contexts[i]) shared.push_back({names[i], contexts[i]->Share(), containers[i]});
  }
  return shared;
}
