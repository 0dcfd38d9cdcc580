#include "token/software_key.h"

#include <exception>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "core/base64.h"
#include "platform/openssl_handles.h"
#include "platform/text_convert.h"

int CspGenerateSoftwareKeyPkcs8(int keySize, std::wstring& pkcs8Base64, std::wstring& errorText) {
  pkcs8Base64.clear();
  if (keySize != 1024 && keySize != 2048) return 1;
  try {
    ossl::PKeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1) return 2;
    EVP_PKEY* generated = nullptr;
    if (EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), keySize) != 1 || EVP_PKEY_keygen(ctx.get(), &generated) != 1) {
      return 3;
    }
    const ossl::PKey key(generated);

    using Pkcs8Ptr = std::unique_ptr<PKCS8_PRIV_KEY_INFO, ossl::Deleter<PKCS8_PRIV_KEY_INFO_free>>;
    const Pkcs8Ptr info(EVP_PKEY2PKCS8(key.get()));
    unsigned char* der = nullptr;
    const int length = info ? i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der) : -1;
    if (length <= 0) return 6;
    pkcs8Base64 = BinaryToBase64W(der, static_cast<std::size_t>(length));
    OPENSSL_clear_free(der, static_cast<std::size_t>(length));
    return 0;
  } catch (const std::exception& e) {
    errorText = L"Exception: " + Utf8ToWide(e.what());
    return 100;
  }
}
