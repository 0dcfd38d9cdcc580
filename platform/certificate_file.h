#pragma once

#include <string>

#include "platform/openssl_handles.h"

// A certificate file named by a setting: DER, PEM, or bare base64 text of the DER (line breaks
// allowed). Null when the file cannot be read or holds no certificate.
ossl::X509Ptr ReadCertificateFile(const std::string& path);
