#pragma once

#include <string>
#include <vector>

#include "platform/cert_context.h"

// The token's certificates as the main window keeps them: three index-aligned lists in token order.
struct TokenCertificates {
  std::vector<std::wstring> names;       // common names
  std::vector<CertContextPtr> contexts;  // the certificates
  std::vector<std::wstring> containers;  // key-container names
};

// Reads them from the token on the open session (a worker's call: it takes the token lock).
TokenCertificates ReadTokenCertificates();
