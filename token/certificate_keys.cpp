#include "token/certificate_keys.h"

#include <optional>

#include <openssl/x509.h>

#include "core/log.h"
#include "token/cryptoki.h"
#include "token/p11_globals.h"
#include "token/p11_objects.h"
#include "token/token_keys.h"
#include "token/token_lock.h"

namespace {

// The other certificates of the token; nothing when one of them could not be read as a certificate
// (such a one may be for any key, and so keeps them all).
std::optional<std::vector<CertContextPtr>> OtherCertificates(const std::vector<CK_OBJECT_HANDLE>& objects,
                                                             const std::string& der) {
  std::vector<CertContextPtr> others;
  bool known = true;
  for (const CK_OBJECT_HANDLE object : objects) {
    std::string value;
    if (const p11::Result read = p11::ReadAttribute(g_hSession, object, CKA_VALUE, value); !read.ok()) {
      read.Log();
      known = false;
      continue;
    }
    if (value == der) continue;
    CertContextPtr other = CertContext::FromEncoded(value);
    if (!other) {
      WriteLog("A certificate of the token could not be read as one");
      known = false;
      continue;
    }
    others.push_back(std::move(other));
  }
  if (!known) return std::nullopt;
  return others;
}

// The token's private and public key objects; nothing when a search failed (logged).
std::optional<std::vector<TokenKey>> ReadEveryKey() {
  p11::AttributeTemplate privateSearch = p11::TokenObjects(CKO_PRIVATE_KEY);
  const std::optional<std::vector<CK_OBJECT_HANDLE>> privateKeys = P11FindObjects(privateSearch);
  if (!privateKeys) return std::nullopt;
  p11::AttributeTemplate publicSearch = p11::TokenObjects(CKO_PUBLIC_KEY);
  const std::optional<std::vector<CK_OBJECT_HANDLE>> publicKeys = P11FindObjects(publicSearch);
  if (!publicKeys) return std::nullopt;
  return ReadTokenKeys(*privateKeys, *publicKeys);
}

// Another certificate is for the key, or may be: one whose public key cannot be compared with the
// key's keeps it as an unreadable certificate does (logged).
bool NeededByAnother(const TokenKey& key, const std::vector<CertContextPtr>& others) {
  bool mayBe = false;
  for (const CertContextPtr& other : others) {
    const KeyMatch match = key.Match(X509_get0_pubkey(other->x509()));
    if (match == KeyMatch::kSame) return true;
    mayBe = mayBe || match == KeyMatch::kUnknown;
  }
  if (mayBe) {
    WriteLog("The %s stays: it cannot be compared with the public key of another certificate of the token",
             key.Name().c_str());
  }
  return mayBe;
}

}  // namespace

std::vector<CK_OBJECT_HANDLE> KeysOfCertificate(EVP_PKEY* publicKey, const std::vector<CK_OBJECT_HANDLE>& keys) {
  TokenLock lock;
  std::vector<CK_OBJECT_HANDLE> own;
  for (const TokenKey& key : ReadTokenKeys(keys, {})) {
    if (key.Holds(publicKey)) own.push_back(key.handle);
  }
  return own;
}

bool P11DeleteCertificateWithKeys(const CertContext& certificate) {
  TokenLock lock;
  EVP_PKEY* certified = X509_get0_pubkey(certificate.x509());
  p11::AttributeTemplate search = p11::TokenObjects(CKO_CERTIFICATE);
  const std::optional<std::vector<CK_OBJECT_HANDLE>> certificates = P11FindObjects(search);
  if (!certificates) {
    WriteLog("The certificate stays on the token: its certificates could not be searched");
    return false;
  }
  const std::optional<std::vector<CertContextPtr>> others = OtherCertificates(*certificates, certificate.der());

  if (!P11DeleteCertificateByValue(certificate.der())) return false;
  if (!others) {
    WriteLog("The keys of the removed certificate stay: not every certificate of the token could be read");
    return true;
  }
  const std::optional<std::vector<TokenKey>> keys = ReadEveryKey();
  if (!keys) {
    WriteLog("The keys of the removed certificate stay: the token's keys could not be searched");
    return true;
  }
  bool keysRemoved = true;
  for (const TokenKey& key : *keys) {
    const KeyMatch match = key.Match(certified);
    if (match == KeyMatch::kOther) continue;
    if (match == KeyMatch::kUnknown) {
      // A key that may be the certificate's, but does not show it, is never removed on a guess.
      WriteLog("The %s stays: %s", key.Name().c_str(),
               key.publicKey ? "it cannot be compared with the certificate's public key" : key.unknownBecause.c_str());
      continue;
    }
    if (NeededByAnother(key, *others)) continue;
    p11::AttributeTemplate keySearch = p11::TokenObjects(key.objectClass);
    if (P11DestroyFoundObject(key.handle, keySearch) != CKR_OK) keysRemoved = false;
  }
  if (!keysRemoved) WriteLog("The keys of the removed certificate may not all have been destroyed");
  return true;
}
