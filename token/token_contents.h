#pragma once

#include <string>
#include <vector>

#include "platform/cert_context.h"
#include "token/pin_gate.h"

// The token's certificates and key pairs as the certificate page lists them.
struct TokenContents {
  // Index-aligned, in the token's order.
  std::vector<std::wstring> certNames;
  std::vector<CertContextPtr> certs;
  std::vector<std::wstring> certContainers;
  // The container names of the public and of the private keys.
  std::vector<std::wstring> pubKeyContainers;
  std::vector<std::wstring> privKeyContainers;
  // Whether every read succeeded: a reading that failed part way lists only part of the token.
  bool complete = false;
};

// Reads the certificates and the key containers on the open session (a worker's call).
TokenContents ReadTokenContents();

// The certificate page's log-in: the PIN gate, and once it has passed the reading of the token,
// logged with its counts. The PIN is neither kept nor logged.
struct CertificateLogIn {
  PinGateResult gate;
  TokenContents contents;  // empty unless the gate passed
};

CertificateLogIn LogInAndReadContents(const std::wstring& pin);
