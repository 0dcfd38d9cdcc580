/*
 * Creates a token on the bed and fills it with `count` certificates that share one fresh 1024-bit
 * RSA key, each issued by the bed's CA with its own serial, subject and container.
 */
#include "bench/support/holder_token.h"

#include <string>

#include "testbed/pki/test_pki.h"

namespace bench {

tokenbed::Token MakeHolderToken(tokenbed::TokenBed& bed, const tokenbed::TokenSpec& made, int count) {
  const ossl::PKey key = testpki::MakeRsaKey(1024);
  const tokenbed::Token token = bed.CreateToken(made);
  for (int i = 0; i < count; ++i) {
    testpki::CertificateOptions options;
    options.serialHex = std::to_string(1000 + i);
    const auto certificate = bed.ca().Issue(key.get(), {{"CN", "Holder " + std::to_string(i)}}, options);
    bed.AddCertificate(token, certificate.get(), {.containerName = "kw-" + std::to_string(i)});
  }
  return token;
}

}  // namespace bench
