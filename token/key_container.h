#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <openssl/evp.h>
#include <p11-kit/pkcs11.h>

#include "platform/cert_context.h"
#include "platform/openssl_handles.h"
#include "token/digest_info.h"
#include "token/token_lock.h"

// The token maker's key-container provider, built on the open session: a container is an RSA key pair
// and its certificate on the token sharing one container name (CKA_CONTAINER_NAME, also their label)
// and one CKA_ID. Failures leave the provider's last error (token/provider_errors.h); failing token calls
// are logged as well.

class KeyContainer;

// The provider's hold on the token for one operation: the session logged in as the user and the token
// lock. Containers come from it and are used only while it lives.
class ProviderContext {
 public:
  // Asks for the user PIN through the installed prompt when the session is not logged in (before the
  // lock is taken). Nothing, with the last error set, when there is no session or no login.
  static std::optional<ProviderContext> Acquire();

  // A new, empty container with a name of the provider's choosing.
  KeyContainer CreateContainer() const;
  // The container of that name: the private key that carries it (NTE_BAD_KEYSET when there is none).
  std::optional<KeyContainer> OpenContainer(std::wstring_view name) const;
  // The container whose key pair is the one of this public key (CRYPT_E_NO_KEY_PROPERTY when none is).
  std::optional<KeyContainer> ContainerOfKey(EVP_PKEY* publicKey) const;

 private:
  explicit ProviderContext(TokenLock lock) : m_lock(std::move(lock)) {}

  TokenLock m_lock;
};

class KeyContainer {
 public:
  const std::wstring& name() const { return m_name; }

  // An RSA key pair of that size made on the token; the private key is sensitive and cannot be extracted.
  bool GenerateKeyPair(int bits);
  // The RSA key's private and public key objects; the private key cannot be extracted again.
  bool ImportPrivateKey(EVP_PKEY* key);
  // The public half of the container's key.
  ossl::PKey PublicKey() const;
  // CKM_RSA_PKCS over a DigestInfo; the signature most significant byte first.
  std::optional<std::string> SignDigestInfo(std::string_view digestInfo) const;
  // A hash of that kind signed as the platform's hash signing gives it: least significant byte first.
  // A hash whose length does not fit the kind is refused (NTE_BAD_LEN).
  std::optional<std::string> SignHash(HashKind kind, std::string_view hash) const;
  // Stores the certificate with the container's key, beside any certificate stored with it before: a
  // certificate leaves the token only by its own deletion (a replaced one once its replacement has been
  // reported). Refused (NTE_BAD_PUBLIC_KEY) when the certificate is for another key.
  bool SetCertificate(const CertContext& certificate) const;

 private:
  friend class ProviderContext;
  KeyContainer(std::wstring name, std::string id, CK_OBJECT_HANDLE privateKey)
      : m_name(std::move(name)), m_id(std::move(id)), m_privateKey(privateKey) {}

  std::wstring m_name;
  std::string m_id;
  CK_OBJECT_HANDLE m_privateKey;
};
