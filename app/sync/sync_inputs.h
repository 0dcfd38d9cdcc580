#pragma once

#include <string>
#include <vector>

#include "flows/token_certificates.h"
#include "platform/cert_context.h"

// What a synchronisation run takes from the main window when it starts. Its own values: the main window
// may change its members while the run goes on.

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
