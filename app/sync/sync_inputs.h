#pragma once

#include <string>
#include <vector>

#include "flows/token_certificates.h"
#include "platform/cert_context.h"

// What a synchronisation run takes from the main window when it starts. Copies: the main window may
// change its own members while the run goes on.

struct TokenSyncInputs {
  std::wstring tokenSerial;  // m_strTokenSerial
  std::string endpoint;      // m_strWsUrl
  std::vector<TokenCertificate> certificates;
};

// Copies of the main window's index-aligned lists (m_certNames, m_certContexts, m_certContainers);
// a certificate missing from a shorter list is left out.
std::vector<TokenCertificate> CopyTokenCertificates(const std::vector<std::wstring>& commonNames,
                                                    const std::vector<CertContextPtr>& certificates,
                                                    const std::vector<std::wstring>& containerNames);

// What the prepared-request worker takes from the main window when it starts.
struct PreparedRequestInputs {
  std::wstring tokenSerial;  // m_strTokenSerial
  std::string endpoint;      // m_strWsUrl
  std::wstring authCode;     // m_strAuthCode
};
