#pragma once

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

// The certificates on the token now, with their common and container names, in the token's order.
std::vector<TokenCertificate> ReadTokenCertificateList();

