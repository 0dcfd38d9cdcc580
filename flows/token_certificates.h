#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/cert_context.h"

// Token work on whole certificates. Each call takes the token lock for itself.

// One certificate of the token with its common and container names.
struct TokenCertificate {
  std::wstring commonName;
  CertContextPtr certificate;
  std::wstring containerName;
};

// The certificates on the token now, with their common and container names, in the token's order. A
// read that fails part way gives those read before it (for lists that are only shown).
std::vector<TokenCertificate> ReadTokenCertificateList();

// The same, or nothing when the token's certificates could not all be read: for decisions that need to
// know everything the token holds.
std::optional<std::vector<TokenCertificate>> ReadCompleteTokenCertificateList();

