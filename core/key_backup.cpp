#include "core/key_backup.h"

#include <openssl/crypto.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

#include "core/base64.h"
#include "platform/certificate_file.h"
#include "platform/file_bytes.h"
#include "platform/install_settings.h"
#include "platform/openssl_handles.h"

namespace {

// Older client containers use algorithms of the legacy provider; the default one stays loaded beside it.
void LoadLegacyProviders() {
  static OSSL_PROVIDER* const legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  static OSSL_PROVIDER* const standard = OSSL_PROVIDER_load(nullptr, "default");
  (void)legacy;
  (void)standard;
}

ossl::PKey ServicePublicKey() {
  const ossl::X509Ptr cert = ReadCertificateFile(install::Get(install::kServiceCertificatePath));
  if (!cert) return nullptr;
  ossl::PKey key(X509_get_pubkey(cert.get()));
  return key && EVP_PKEY_get_base_id(key.get()) == EVP_PKEY_RSA ? std::move(key) : nullptr;
}

ossl::PKey ClientPrivateKey() {
  LoadLegacyProviders();
  const std::string bytes = ReadFileBytes(install::Get(install::kClientPkcs12Path)).value_or(std::string());
  if (bytes.empty()) return nullptr;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  ossl::Pkcs12Ptr p12(d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size())));
  std::string password = install::Get(install::kClientPkcs12Password);
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  const bool parsed = p12 && PKCS12_parse(p12.get(), password.c_str(), &key, &cert, nullptr) == 1;
  OPENSSL_cleanse(password.data(), password.size());
  X509_free(cert);
  ossl::PKey owned(parsed ? key : nullptr);
  return owned && EVP_PKEY_get_base_id(owned.get()) == EVP_PKEY_RSA ? std::move(owned) : nullptr;
}

ossl::PKeyCtx PaddedContext(EVP_PKEY* key, bool encrypt) {
  ossl::PKeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!ctx || (encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1) {
    return nullptr;
  }
  // A block that does not decipher must fail, not yield random bytes (libraries that know the
  // setting would otherwise answer with implicit rejection).
  if (!encrypt) EVP_PKEY_CTX_ctrl_str(ctx.get(), "rsa_pkcs1_implicit_rejection", "0");
  return ctx;
}

std::wstring EncodedAndCleared(std::string& bytes) {
  std::wstring text = BinaryToBase64W(bytes);
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return text;
}

}  // namespace

std::wstring RsaEncryptWithServerCert(std::wstring_view plainBase64) {
  std::string plain = Base64DecodeAny(plainBase64);
  if (plain.empty()) return {};
  const ossl::PKey key = ServicePublicKey();
  const ossl::PKeyCtx ctx = key ? PaddedContext(key.get(), true) : nullptr;
  if (!ctx) return {};

  const std::size_t k = static_cast<std::size_t>(EVP_PKEY_get_size(key.get()));
  const std::size_t chunk = k - 11;
  std::string cipher;
  cipher.reserve((plain.size() + chunk - 1) / chunk * k);
  for (std::size_t offset = 0; offset < plain.size(); offset += chunk) {
    const std::size_t length = std::min(chunk, plain.size() - offset);
    std::string block(k, '\0');
    std::size_t written = block.size();
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(block.data()), &written,
                         reinterpret_cast<const unsigned char*>(plain.data() + offset), length) != 1 ||
        written != k) {
      OPENSSL_cleanse(plain.data(), plain.size());
      return {};
    }
    cipher += block;
  }
  OPENSSL_cleanse(plain.data(), plain.size());
  return BinaryToBase64W(cipher);
}

std::wstring RsaDecryptWithEmbeddedKey(std::wstring_view cipherBase64) {
  const std::string cipher = Base64DecodeAny(cipherBase64);
  if (cipher.empty()) return {};
  const ossl::PKey key = ClientPrivateKey();
  const ossl::PKeyCtx ctx = key ? PaddedContext(key.get(), false) : nullptr;
  if (!ctx) return {};

  const std::size_t k = static_cast<std::size_t>(EVP_PKEY_get_size(key.get()));
  if (cipher.size() % k != 0) return {};
  std::string plain;
  plain.reserve(cipher.size());
  for (std::size_t offset = 0; offset < cipher.size(); offset += k) {
    std::string block(k, '\0');
    std::size_t written = block.size();
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(block.data()), &written,
                         reinterpret_cast<const unsigned char*>(cipher.data() + offset), k) != 1) {
      OPENSSL_cleanse(plain.data(), plain.size());
      return {};
    }
    plain.append(block, 0, written);
    OPENSSL_cleanse(block.data(), block.size());
  }
  return EncodedAndCleared(plain);
}
