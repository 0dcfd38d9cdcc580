#include "testbed/token/common/rsa_key_values.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>

#include <stdexcept>

namespace tokenbed {
namespace {

std::string Parameter(EVP_PKEY* key, const char* name) {
  BIGNUM* number = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &number) != 1) {
    throw std::runtime_error(std::string("token test bed: the RSA key lacks ") + name);
  }
  std::string bytes(static_cast<std::size_t>(BN_num_bytes(number)), '\0');
  BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data()));
  BN_clear_free(number);
  return bytes;
}

}  // namespace

RsaKeyValues RsaValuesOf(EVP_PKEY* key) {
  return {Parameter(key, OSSL_PKEY_PARAM_RSA_N),           Parameter(key, OSSL_PKEY_PARAM_RSA_E),
          Parameter(key, OSSL_PKEY_PARAM_RSA_D),           Parameter(key, OSSL_PKEY_PARAM_RSA_FACTOR1),
          Parameter(key, OSSL_PKEY_PARAM_RSA_FACTOR2),     Parameter(key, OSSL_PKEY_PARAM_RSA_EXPONENT1),
          Parameter(key, OSSL_PKEY_PARAM_RSA_EXPONENT2),   Parameter(key, OSSL_PKEY_PARAM_RSA_COEFFICIENT1)};
}

}  // namespace tokenbed
