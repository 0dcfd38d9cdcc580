#include "token/certificate_keys.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/x509.h>

#include "core/log.h"
#include "platform/openssl_handles.h"
#include "token/cryptoki.h"
#include "token/p11_globals.h"
#include "token/p11_objects.h"
#include "token/token_lock.h"

namespace {

using BigNumPtr = std::unique_ptr<BIGNUM, ossl::Deleter<BN_free>>;

// What a key object shows of itself; no modulus for a key that is not RSA.
struct KeyObject {
  CK_OBJECT_HANDLE handle = CK_INVALID_HANDLE;
  std::optional<std::string> modulus;
  std::string exponent;
  std::string id;
};

// A certificate left on the token, with the CKA_ID of its object.
struct OtherCertificate {
  CertContextPtr certificate;
  std::string id;
};

// Nothing when the key could not be read (logged): a key that is not known is never judged. A key
// without a modulus (CKR_ATTRIBUTE_TYPE_INVALID) is not an RSA key; any other failure leaves it unknown.
std::optional<KeyObject> ReadKeyObject(CK_OBJECT_HANDLE handle) {
  KeyObject key{handle, std::nullopt, {}, {}};
  if (const p11::Result read = p11::ReadAttribute(g_hSession, handle, CKA_ID, key.id); !read.ok()) {
    read.Log();
    return std::nullopt;
  }
  std::vector<std::string> values;
  const p11::Result numbers = p11::ReadAttributes(g_hSession, handle, {CKA_MODULUS, CKA_PUBLIC_EXPONENT}, values);
  if (numbers.ok()) {
    key.modulus = std::move(values[0]);
    key.exponent = std::move(values[1]);
  } else if (numbers.rv != CKR_ATTRIBUTE_TYPE_INVALID) {
    numbers.Log();
    return std::nullopt;
  }
  return key;
}

// True when the RSA parameter of the key is the big-endian number (leading zero bytes or not).
bool SameNumber(EVP_PKEY* key, const char* name, std::string_view bytes) {
  BIGNUM* raw = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &raw) != 1) return false;
  const BigNumPtr own(raw);
  const BigNumPtr other(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), nullptr));
  return other && BN_cmp(own.get(), other.get()) == 0;
}

bool Certifies(const CertifiedKey& certified, const KeyObject& key) {
  if (key.modulus) {
    return certified.publicKey != nullptr && SameNumber(certified.publicKey, OSSL_PKEY_PARAM_RSA_N, *key.modulus) &&
           SameNumber(certified.publicKey, OSSL_PKEY_PARAM_RSA_E, key.exponent);
  }
  return !certified.id.empty() && key.id == certified.id;
}

bool UsedByAnother(const KeyObject& key, const std::vector<OtherCertificate>& others) {
  return std::any_of(others.begin(), others.end(), [&](const OtherCertificate& other) {
    return Certifies({X509_get0_pubkey(other.certificate->x509()), other.id}, key);
  });
}

}  // namespace

std::vector<CK_OBJECT_HANDLE> KeysOfCertificate(const CertifiedKey& certified, const std::vector<CK_OBJECT_HANDLE>& keys) {
  TokenLock lock;
  std::vector<CK_OBJECT_HANDLE> own;
  for (const CK_OBJECT_HANDLE handle : keys) {
    const std::optional<KeyObject> key = ReadKeyObject(handle);
    if (key && Certifies(certified, *key)) own.push_back(handle);
  }
  return own;
}

bool P11DeleteCertificateWithKeys(const CertContext& certificate) {
  TokenLock lock;
  CertifiedKey certified{X509_get0_pubkey(certificate.x509()), {}};
  p11::AttributeTemplate search = p11::TokenObjects(CKO_CERTIFICATE);
  const std::optional<std::vector<CK_OBJECT_HANDLE>> certificates = P11FindObjects(search);
  if (!certificates) {
    WriteLog("The certificate stays on the token: its certificates could not be searched");
    return false;
  }
  std::vector<OtherCertificate> others;
  bool othersKnown = true;
  for (const CK_OBJECT_HANDLE object : *certificates) {
    std::vector<std::string> values;
    if (const p11::Result read = p11::ReadAttributes(g_hSession, object, {CKA_VALUE, CKA_ID}, values); !read.ok()) {
      read.Log();
      othersKnown = false;
      continue;
    }
    if (values[0] == certificate.der()) {
      if (certified.id.empty()) certified.id = values[1];
      continue;
    }
    // A certificate object whose value cannot be read as a certificate may be for any key: it keeps them all.
    CertContextPtr other = CertContext::FromEncoded(values[0]);
    if (!other) {
      WriteLog("A certificate of the token could not be read as one");
      othersKnown = false;
      continue;
    }
    others.push_back({std::move(other), values[1]});
  }

  if (!P11DeleteCertificateByValue(certificate.der())) return false;
  if (!othersKnown) {
    WriteLog("The keys of the removed certificate stay: not every certificate of the token could be read");
    return true;
  }
  bool keysRemoved = true;
  for (const CK_OBJECT_CLASS keyClass : {CKO_PRIVATE_KEY, CKO_PUBLIC_KEY}) {
    p11::AttributeTemplate keySearch = p11::TokenObjects(keyClass);
    const std::optional<std::vector<CK_OBJECT_HANDLE>> keys = P11FindObjects(keySearch);
    if (!keys) {
      keysRemoved = false;
      continue;
    }
    for (const CK_OBJECT_HANDLE handle : *keys) {
      const std::optional<KeyObject> key = ReadKeyObject(handle);
      if (!key) {
        keysRemoved = false;
        continue;
      }
      if (!Certifies(certified, *key) || UsedByAnother(*key, others)) continue;
      if (const p11::Result destroyed = p11::DestroyObject(g_hSession, handle); !destroyed.ok()) {
        destroyed.Log();
        keysRemoved = false;
      }
    }
  }
  if (!keysRemoved) WriteLog("The keys of the removed certificate may not all have been destroyed");
  return true;
}
