#pragma once

#include <string>

#include "ws/service_values.h"

// The certificate element of a request the service answers with: the certificate it issued or
// delivers, as text (PEM or base64 DER).

// The element with blanks, tabs and line ends trimmed at both ends; empty when absent.
std::wstring DeliveredCertificateText(const ws::CertificateRequest& request);
