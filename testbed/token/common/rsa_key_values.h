#pragma once

#include <string>

#include <openssl/evp.h>

// An RSA key pair's values as token objects hold them: big-endian bytes without leading zeros.
namespace tokenbed {

struct RsaKeyValues {
  std::string modulus;
  std::string publicExponent;
  std::string privateExponent;
  std::string prime1;
  std::string prime2;
  std::string exponent1;
  std::string exponent2;
  std::string coefficient;
};

// The values of an RSA key pair; throws std::runtime_error for a key without them.
RsaKeyValues RsaValuesOf(EVP_PKEY* key);

}  // namespace tokenbed
