#pragma once

#include <string>
#include <vector>

#include "platform/cert_context.h"

// What a synchronisation run takes from the main window when it starts. Its own values: the main window
// may change its members while the run goes on.

// One certificate of the token as the main window's three lists hold it.
struct TokenCertificate {
  std::wstring commonName;
  CertContextPtr certificate;
  std::wstring containerName;
};

struct TokenSyncInputs {
  std::wstring tokenSerial;  // m_strTokenSerial
  std::string endpoint;      // m_strWsUrl
  std::vector<TokenCertificate> certificates;
};

// What the prepared-request worker takes from the main window when it starts.
struct PreparedRequestInputs {
  std::wstring tokenSerial;  // m_strTokenSerial
  std::string endpoint;      // m_strWsUrl
  std::wstring authCode;     // m_strAuthCode
};
