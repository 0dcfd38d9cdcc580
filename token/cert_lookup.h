#pragma once

#include <functional>
#include <string>

#include "platform/cert_context.h"

// How a certificate is named by the service: its SHA-1 thumbprint or its serial text (hex from the most
// significant byte), either compared without regard to case.
using CertMatcher = std::function<bool(const CertContext&)>;
CertMatcher MatchThumbprint(const std::wstring& thumbprint);
CertMatcher MatchSerial(const std::wstring& serialHex);
