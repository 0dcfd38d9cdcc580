#include "token/csp_keys.h"

#include <exception>

#include <openssl/crypto.h>
#include <openssl/x509.h>

#include "core/base64.h"
#include "core/log.h"
#include "platform/last_error.h"
#include "platform/openssl_handles.h"
#include "platform/text_convert.h"
#include "token/key_container.h"

namespace {

using Pkcs8Ptr = std::unique_ptr<PKCS8_PRIV_KEY_INFO, ossl::Deleter<PKCS8_PRIV_KEY_INFO_free>>;

// The RSA key inside PKCS#8 PrivateKeyInfo bytes; null for anything else.
ossl::PKey RsaKeyOfPkcs8(const std::string& der) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  const Pkcs8Ptr info(d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(der.size())));
  if (!info) return nullptr;
  ossl::PKey key(EVP_PKCS82PKEY(info.get()));
  return key && EVP_PKEY_is_a(key.get(), "RSA") == 1 ? std::move(key) : nullptr;
}

ossl::PKey RsaKeyOfPkcs8Text(const std::wstring& pkcs8Base64) {
  std::string der = Base64DecodeAny(pkcs8Base64);
  ossl::PKey key = der.empty() ? nullptr : RsaKeyOfPkcs8(der);
  OPENSSL_cleanse(der.data(), der.size());
  return key;
}

std::string PublicKeyInfo(EVP_PKEY* key) { return key ? ossl::ToDer(key, i2d_PUBKEY) : std::string(); }

}  // namespace

std::wstring CspGenerateKeyPair(int keySize) {
  if (keySize != 1024 && keySize != 2048) {
    WriteLog("Invalid keySize. keySize= 0x%08X", static_cast<unsigned>(keySize));
    return {};
  }
  const auto provider = ProviderContext::Acquire();
  if (!provider) {
    WriteLog("CryptAcquireContext failed. GetLastError= 0x%08X", GetLastError());
    return {};
  }
  KeyContainer container = provider->CreateContainer();
  if (!container.GenerateKeyPair(keySize)) {
    WriteLog("CryptGenKey failed. GetLastError= 0x%08X", GetLastError());
    return {};
  }
  return container.name();
}

int CspImportPkcs8Key(const std::wstring& pkcs8Base64, std::wstring& containerName, std::wstring& errorText) {
  containerName.clear();
  try {
    const ossl::PKey key = RsaKeyOfPkcs8Text(pkcs8Base64);
    if (!key) return 1;

    const auto provider = ProviderContext::Acquire();
    if (!provider) return 2;
    KeyContainer container = provider->CreateContainer();
    if (!container.ImportPrivateKey(key.get())) return 3;
    containerName = container.name();
    return 0;
  } catch (const std::exception& e) {
    errorText = L"Exception: " + Utf8ToWide(e.what());
    return 100;
  }
}

std::string CspContainerPublicKey(const std::wstring& containerName) {
  const auto provider = ProviderContext::Acquire();
  const auto container = provider ? provider->OpenContainer(containerName) : std::nullopt;
  if (!container) return {};
  const ossl::PKey key = container->PublicKey();
  return PublicKeyInfo(key.get());
}

std::string Pkcs8PublicKey(const std::wstring& pkcs8Base64) {
  const ossl::PKey key = RsaKeyOfPkcs8Text(pkcs8Base64);
  return PublicKeyInfo(key.get());
}
