#pragma once

#include <string>

#include "platform/openssl_handles.h"

namespace testpki {

// A detached CMS signature (DER SignedData, SHA-256, signed attributes, the signer's certificate
// included) of the data, as a publisher signs a program it ships.
std::string SignDetached(EVP_PKEY* key, X509* certificate, const std::string& data);

}  // namespace testpki
