#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "core/pin_transport.h"
#include "ws/service_values.h"

// The key a certificate request is made for, and what becomes of it when the attempt ends.
//
// An attempt makes a new key pair on the token, or a software key that goes onto the token after an
// enciphered copy (the key backup) for the service has been made, or imports a restored PKCS#8 key, or
// uses a key the token already holds. The new key objects belong to the attempt until it settles them:
// - the service accepted the request: the key stays with the request (KeepForRequest);
// - the request did not reach the service, or its answer did not come back (transport failure): the
//   service may hold the request, so the key stays and the same page's next attempt reuses it
//   (KeepForNextAttempt);
// - any other end (a failure before the request was sent, a refusal): the attempt's own new key objects
//   are removed when the RequestKey goes, and nothing else on the token is touched.
// A key the token already held is never removed.
//
//   KeptRequestKey m_keptKey;  // a page member: what its last attempt left for the next one
//   RequestKeyResult made = MakeRequestKey(RequestKeyChoice::SoftwareKey(m_nKeySize), m_keptKey);
//   if (!made.key) { host.ShowError(made.failure); return; }
//   record.csr = made.key->CreateCsr(subject);
//   made.key->AddBackupTo(record);
//   ... sendCsr: failed -> made.key->KeepForNextAttempt(); accepted -> made.key->KeepForRequest();

enum class KeyOrigin {
  TokenPair,    // generated on the token
  SoftwareKey,  // generated in software, backed up to the service, imported
  Restored,     // a PKCS#8 key the caller deciphered, imported
  Existing,     // a key container the token already holds
};

struct RequestKeyChoice {
  KeyOrigin origin = KeyOrigin::TokenPair;
  int keySize = 0;          // TokenPair and SoftwareKey: 1024 or 2048
  SecretText pkcs8;         // Restored: base64 PKCS#8 PrivateKeyInfo
  bool sendBackup = false;  // the request carries the key enciphered to the service certificate
  std::wstring container;   // Existing

  static RequestKeyChoice TokenPair(int keySize);
  // Always sent with its backup.
  static RequestKeyChoice SoftwareKey(int keySize);
  static RequestKeyChoice Restored(SecretText pkcs8, bool sendBackup);
  static RequestKeyChoice Existing(std::wstring container);
};

// The new key of a page's attempt whose request did not reach the service, waiting for the page's next
// attempt. Read and written by the page's workers (a closed page's worker may still be finishing when
// the page's next one starts). When the page goes, the key stays on the token (the service may hold its
// request).
class KeptRequestKey {
 public:
  bool empty() const {
    const std::lock_guard lock(m_mutex);
    return !m_held;
  }

 private:
  friend class RequestKey;
  friend struct RequestKeyMaker;

  struct Held {
    KeyOrigin origin;
    int keySize;
    std::wstring container;
    std::optional<std::wstring> backup;  // enciphered to the service certificate
  };
  mutable std::mutex m_mutex;
  std::optional<Held> m_held;
};

class RequestKey {
 public:
  RequestKey(RequestKey&& other) noexcept;
  RequestKey& operator=(RequestKey&&) = delete;
  RequestKey(const RequestKey&) = delete;
  RequestKey& operator=(const RequestKey&) = delete;
  // Removes the attempt's new key objects unless the key was kept.
  ~RequestKey();

  const std::wstring& container() const { return m_container; }
  // The key was made (or imported) by this attempt or by the page's earlier attempt it reuses.
  bool isNew() const { return m_isNew; }
  // True when the request carries a key backup.
  bool hasBackup() const { return m_backup.has_value(); }

  // The PKCS#10 request for the key (CspCreateCsr); empty on failure.
  std::wstring CreateCsr(const std::wstring& subjectText) const;
  // With a backup: pkcs8PrivateKey (the key enciphered to the service certificate), an empty
  // encryptionKey and encryptionId 3. Without one the record is left as it is.
  void AddBackupTo(ws::CertificateRequest& request) const;

  // The service accepted the request: the key stays with it.
  void KeepForRequest();
  // The request's fate is unknown (transport failure): the key waits for the page's next attempt.
  void KeepForNextAttempt();
  // The attempt ended before its request was accepted: its new key objects are removed now.
  void Remove();

 private:
  friend struct RequestKeyMaker;
  RequestKey(KeptRequestKey& kept, KeyOrigin origin, int keySize, std::wstring container,
             std::optional<std::wstring> backup, bool isNew);

  KeptRequestKey* m_kept;
  KeyOrigin m_origin;
  int m_keySize;
  std::wstring m_container;
  std::optional<std::wstring> m_backup;
  bool m_isNew;
  bool m_settled = false;
};

struct RequestKeyResult {
  std::optional<RequestKey> key;
  // Without a key: the text of the error box (the key function's own error text, else "184=").
  std::wstring failure;
};

// The key for an attempt. A new key reuses what the page's last attempt kept when it was made the same
// way; otherwise it is made now: on the token (CspGenerateKeyPair), or in software
// (CspGenerateSoftwareKeyPkcs8), enciphered to the service certificate and imported
// (CspImportPkcs8Key); a restored key is enciphered (when sendBackup) and imported. A backup that
// cannot be enciphered (no service certificate) ends the attempt before anything goes onto the token.
// The PKCS#8 text is wiped once used and never logged. Asks for the user PIN through the installed
// prompt when the session is not logged in.
RequestKeyResult MakeRequestKey(RequestKeyChoice choice, KeptRequestKey& kept);
