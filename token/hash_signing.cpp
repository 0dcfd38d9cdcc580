#include "token/hash_signing.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <openssl/x509.h>

#include "core/base64.h"
#include "core/log.h"
#include "platform/last_error.h"
#include "platform/text_convert.h"
#include "token/cert_lookup.h"
#include "token/cert_store.h"
#include "token/certificate_keys.h"
#include "token/cryptoki.h"
#include "token/digest_info.h"
#include "token/key_container.h"
#include "token/p11_globals.h"
#include "token/p11_objects.h"
#include "token/token_lock.h"

namespace {

std::string LoggedSignature(const std::string& signature) {
  std::string encoded = Base64EncodeStd(signature);
  WriteLog("sigVal: %s\n", encoded.c_str());
  return encoded;
}

// Through the key container of a store certificate; the platform gives the bytes least significant first.
std::string SignWithStoreCertificate(const CertContext& certificate, HashKind kind, const std::string& hash) {
  const auto provider = ProviderContext::Acquire();
  const auto container = provider ? provider->ContainerOfKey(X509_get0_pubkey(certificate.x509())) : std::nullopt;
  if (!container) {
    WriteLog("CryptAcquireCertificatePrivateKey failed. GetLastError= 0x%08X", GetLastError());
    return {};
  }
  auto signature = container->SignHash(kind, hash);
  if (!signature) {
    WriteLog("CryptSignHash failed. GetLastError= 0x%08X", GetLastError());
    return {};
  }
  std::reverse(signature->begin(), signature->end());
  return LoggedSignature(*signature);
}

// Directly through PKCS#11 with the private key whose public half the token certificate holds; never
// with another key, even one of the same container name.
std::string SignOnToken(const CertMatcher& matches, HashKind kind, const std::string& hash) {
  TokenLock lock;
  std::vector<std::wstring> commonNames;
  std::vector<CertContextPtr> certificates;
  std::vector<std::wstring> containerNames;
  P11ReadTokenCertificates(commonNames, certificates, containerNames);
  const auto match = std::find_if(certificates.begin(), certificates.end(),
                                  [&](const CertContextPtr& certificate) { return matches(*certificate); });
  if (match == certificates.end()) return {};

  p11::AttributeTemplate search = p11::TokenObjects(CKO_PRIVATE_KEY);
  const std::optional<std::vector<CK_OBJECT_HANDLE>> keys = P11FindObjects(search);
  if (!keys) return {};
  if (keys->empty()) {
    WriteLog("CKO_PRIVATE_KEY not found");
    return {};
  }
  const std::vector<CK_OBJECT_HANDLE> own = KeysOfCertificate(X509_get0_pubkey((*match)->x509()), *keys);
  if (own.empty()) {
    WriteLog("No private key of the token belongs to the certificate: nothing is signed");
    return {};
  }
  std::string signature;
  if (const p11::Result signed_ = p11::SignRsaPkcs(g_hSession, own.front(), DigestInfo(kind, hash), signature);
      !signed_.ok()) {
    signed_.Log();
    return {};
  }
  return LoggedSignature(signature);
}

}  // namespace

std::string SignHashByThumbprint(const std::wstring& thumbprint, const std::string& hashBase64) {
  const std::optional<std::string> hash = Base64DecodeRaw(hashBase64);
  if (!hash || hash->empty()) return {};
  const HashKind kind = HashKindOfLength(hash->size());
  if (kind == HashKind::Sha256) {
    WriteLog("ALG_ID: CALG_SHA_256 (0x%08x)\n", AlgorithmId(kind));
  } else {
    WriteLog("ALG_ID: CALG_SHA1 (0x%08x)\n", AlgorithmId(kind));
  }

  const CertMatcher matches = MatchThumbprint(thumbprint);
  if (const auto store = CertStore::OpenMy()) {
    for (const auto& certificate : store->certificates()) {
      if (matches(*certificate)) return SignWithStoreCertificate(*certificate, kind, *hash);
    }
  }
  WriteLog("Not found Thumbprint: %s", WideToUtf8(thumbprint).c_str());
  WriteLog("Try sign by PKCS#11");
  return SignOnToken(matches, kind, *hash);
}
