#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

#include "tests/support/test_settings.h"

namespace testing_support {

// The service's certificate ("service.cer") and the client's key container ("client.p12", the key
// with that certificate under the password) in the environment's folder, named by its settings: the
// key backups a test makes are enciphered to that certificate and open with that key.
void UseServiceKeys(TestEnvironment& environment, EVP_PKEY* key, X509* certificate, const std::string& password);

}  // namespace testing_support
