#pragma once

#include <string>
#include <vector>

#include "app/sync/sync_inputs.h"
#include "platform/cert_context.h"

// The token's certificates as the main window keeps them: three index-aligned lists in token order.
struct TokenCertificates {
  std::vector<std::wstring> names;       // common names
  std::vector<CertContextPtr> contexts;  // the certificates
  std::vector<std::wstring> containers;  // key-container names
  bool complete = false;                 // every certificate object was read
};

// Reads them from the token on the open session (a worker's call: it takes the token lock).
TokenCertificates ReadTokenCertificates();

// The synchronisation's own holders of the same certificates: the parsed certificates are shared, not
// parsed again. Made on the worker that read the token, so that the user-interface thread only moves
// the result on. A certificate missing from a shorter list is left out.
std::vector<TokenCertificate> ShareForSync(const TokenCertificates& certificates);
