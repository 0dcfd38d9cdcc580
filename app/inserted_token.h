#pragma once

#include <string>

#include "app/token_certificates.h"

// What the main window reads of a token that has just been accepted.
struct InsertedToken {
  bool sessionOpen = false;  // P11OpenSession succeeded
  bool infoRead = false;     // C_GetTokenInfo succeeded
  std::wstring serial;       // empty unless the information was read
  TokenCertificates certificates;
  // The same certificates for the synchronisation, made beside them on the reading worker.
  std::vector<TokenCertificate> syncCertificates;

  // The synchronisation needs all three: without them it would run with an empty serial, or report a
  // token without the certificates it holds and decide on that report.
  bool readyForSync() const { return sessionOpen && infoRead && certificates.complete; }
};

// Opens a fresh session on the token, closing the one it replaces (which a removed token took along). A
// session on a slot whose token has gone fails once and drops the slot list, so it is tried once more
// on the slots as they are now. True when open; a failure is logged.
bool OpenFreshSession();

// Opens a fresh session, reads the token information and the certificates, as one token operation,
// and makes the synchronisation's certificate list from them. Failures are logged.
InsertedToken ReadInsertedToken();
