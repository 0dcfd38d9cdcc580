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
// uses a key the token already holds. A key stays on the token while a request that carried it may
// still bring a certificate:
// - the service accepted the request: the key stays with the request (KeepForRequest);
// - the request did not reach the service, or its answer did not come back (transport failure): the
//   service may hold the request, so the key stays and the page's next attempt for the same request on
//   the same token reuses it (KeepForNextAttempt);
// - a refusal, or a failure before the request was sent: an attempt's own new key objects are removed
//   when the RequestKey goes. A key kept from an earlier attempt is never removed: the request it was
//   first sent with may still be answered, so it waits for the next attempt again.
// A key the token already held is never removed.
//
//   KeptRequestKey m_keptKey;  // a page member: what its last attempt left for the next one
//   RequestKeyChoice choice = RequestKeyChoice::SoftwareKey(m_nKeySize);
//   choice.request = {.requestType = ISSUE, .requestId = id, .sessionId = session};
//   RequestKeyResult made = MakeRequestKey(std::move(choice), m_keptKey);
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

// The request an attempt's key is made for, as the service names it.
struct KeyRequest {
  int requestType = 0;
  ws::OptionalInt requestId;
  std::wstring sessionId;

  bool operator==(const KeyRequest&) const = default;
};

struct RequestKeyChoice {
  KeyRequest request;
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

// The new key of a page's attempt whose request's fate is unknown, waiting for the page's next attempt.
// It belongs to one request on one token with one key: an attempt for another request, on another
// token or with another restored key leaves it where it is and makes its own. Read and written by the
// page's workers (a closed page's worker may still be finishing when the page's next one starts). When
// the page goes, the key stays on the token (the service may hold its request).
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
    KeyRequest request;
    KeyOrigin origin;
    int keySize;
    std::wstring container;
    std::string publicKey;               // DER SubjectPublicKeyInfo, as the token held it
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
  // Removes the attempt's new key objects unless the key was kept or its request sent.
  ~RequestKey();

  const std::wstring& container() const { return m_held.container; }
  // The key was made (or imported) by this attempt or by the page's earlier attempt it reuses.
  bool isNew() const { return m_source != Source::TokenHeld; }
  // True when the request carries a key backup.
  bool hasBackup() const { return m_held.backup.has_value(); }

  // The PKCS#10 request for the key (CspCreateCsr); empty on failure.
  std::wstring CreateCsr(const std::wstring& subjectText) const;
  // With a backup: pkcs8PrivateKey (the key enciphered to the service certificate), an empty
  // encryptionKey and encryptionId 3. Without one the record is left as it is.
  void AddBackupTo(ws::CertificateRequest& request) const;

  // The request is about to leave for the service: from now on only a refusal removes the key (an end
  // on the way, an exception say, keeps it for the next attempt as a transport failure does).
  void Sending() { m_sent = true; }
  // The service accepted the request: the key stays with it.
  void KeepForRequest();
  // The request's fate is unknown (transport failure): the key waits for the page's next attempt.
  void KeepForNextAttempt();
  // The attempt ended before its request was accepted: a key this attempt made is removed now; a key
  // kept from an earlier attempt waits for the next one again.
  void Remove();

 private:
  friend struct RequestKeyMaker;
  enum class Source {
    TokenHeld,  // a key the token held before: never removed
    MadeNow,    // made by this attempt
    Kept,       // made by an earlier attempt whose request may still be answered
  };
  RequestKey(KeptRequestKey& kept, Source source, KeptRequestKey::Held held);

  KeptRequestKey* m_kept;
  Source m_source;
  KeptRequestKey::Held m_held;
  bool m_sent = false;
  bool m_settled = false;
};

struct RequestKeyResult {
  std::optional<RequestKey> key;
  // Without a key: the text of the error box (the key function's own error text, else "184=").
  std::wstring failure;
};

// The key for an attempt. A new key reuses what the page's last attempt kept when it is for the same
// request (choice.request), was made the same way, is still on the token in use (its container holding
// the same key) and, for a restored key, is the key restored; otherwise it is made now: on the token
// (CspGenerateKeyPair), or in software
// (CspGenerateSoftwareKeyPkcs8), enciphered to the service certificate and imported
// (CspImportPkcs8Key); a restored key is enciphered (when sendBackup) and imported. A backup that
// cannot be enciphered (no service certificate) ends the attempt before anything goes onto the token.
// The PKCS#8 text is wiped once used and never logged. Asks for the user PIN through the installed
// prompt when the session is not logged in.
RequestKeyResult MakeRequestKey(RequestKeyChoice choice, KeptRequestKey& kept);
