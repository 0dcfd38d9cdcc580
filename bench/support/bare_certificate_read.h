#pragma once

#include <p11-kit/pkcs11.h>

#include <string>
#include <vector>

#include "platform/openssl_handles.h"

namespace bench {

// One certificate object of a token as a bare Cryptoki read finds it: parsed (null when it does not
// parse) and its key-container name.
struct BareCertificate {
  ossl::X509Ptr certificate;
  std::string containerName;
};

// The floor of every certificate read the benchmarks time: the token's certificate objects found with
// plain Cryptoki calls, each object's CKA_VALUE and container name read with two calls (lengths, then
// values) as the token layer reads them, and each certificate parsed once. Nothing is checked or
// logged beyond that.
std::vector<BareCertificate> BareReadCertificates(CK_FUNCTION_LIST& module, CK_SESSION_HANDLE session);

// The common name of a parsed certificate's subject; empty for none.
std::string CommonName(const X509* certificate);

}  // namespace bench
