#include "flows/request_key.h"

#include <utility>

#include "core/key_backup.h"
#include "core/lang_text.h"
#include "core/log.h"
#include "platform/text_convert.h"
#include "token/csp_keys.h"
#include "token/csp_request.h"
#include "token/p11_objects.h"
#include "token/software_key.h"

RequestKeyChoice RequestKeyChoice::TokenPair(int keySize) {
  RequestKeyChoice choice;
  choice.origin = KeyOrigin::TokenPair;
  choice.keySize = keySize;
  return choice;
}

RequestKeyChoice RequestKeyChoice::SoftwareKey(int keySize) {
  RequestKeyChoice choice;
  choice.origin = KeyOrigin::SoftwareKey;
  choice.keySize = keySize;
  choice.sendBackup = true;
  return choice;
}

RequestKeyChoice RequestKeyChoice::Restored(SecretText pkcs8, bool sendBackup) {
  RequestKeyChoice choice;
  choice.origin = KeyOrigin::Restored;
  choice.pkcs8 = std::move(pkcs8);
  choice.sendBackup = sendBackup;
  return choice;
}

RequestKeyChoice RequestKeyChoice::Existing(std::wstring container) {
  RequestKeyChoice choice;
  choice.origin = KeyOrigin::Existing;
  choice.container = std::move(container);
  return choice;
}

RequestKey::RequestKey(KeptRequestKey& kept, KeyOrigin origin, int keySize, std::wstring container,
                       std::optional<std::wstring> backup, bool isNew)
    : m_kept(&kept),
      m_origin(origin),
      m_keySize(keySize),
      m_container(std::move(container)),
      m_backup(std::move(backup)),
      m_isNew(isNew) {}

RequestKey::RequestKey(RequestKey&& other) noexcept
    : m_kept(other.m_kept),
      m_origin(other.m_origin),
      m_keySize(other.m_keySize),
      m_container(std::move(other.m_container)),
      m_backup(std::move(other.m_backup)),
      m_isNew(other.m_isNew),
      m_settled(std::exchange(other.m_settled, true)) {}

RequestKey::~RequestKey() { Remove(); }

std::wstring RequestKey::CreateCsr(const std::wstring& subjectText) const {
  return m_container.empty() ? std::wstring() : CspCreateCsr(subjectText, m_container);
}

void RequestKey::AddBackupTo(ws::CertificateRequest& request) const {
  if (!m_backup) return;
  request.pkcs8PrivateKey = *m_backup;
  request.encryptionKey = std::wstring();
  request.encryptionId = 3;
}

void RequestKey::KeepForRequest() { m_settled = true; }

void RequestKey::KeepForNextAttempt() {
  if (m_settled) return;
  m_settled = true;
  if (!m_isNew) return;
  const std::lock_guard lock(m_kept->m_mutex);
  m_kept->m_held = KeptRequestKey::Held{m_origin, m_keySize, m_container, m_backup};
}

void RequestKey::Remove() {
  if (m_settled) return;
  m_settled = true;
  if (!m_isNew || m_container.empty()) return;
  // Public key first, as the token lists a pair; each call removes the one object of the container.
  const CK_RV publicRv = P11DeletePublicKeyByContainer(m_container);
  const CK_RV privateRv = P11DeletePrivateKeyByContainer(m_container);
  if (publicRv == CKR_OK && privateRv == CKR_OK) {
    WriteLog("The key pair of an unfinished request was removed: %s", WideToUtf8(m_container).c_str());
  }
}

// Builds the keys: the friend of both classes.
struct RequestKeyMaker {
  static RequestKeyResult Failure(const std::wstring& errorText) {
    return {std::nullopt, errorText.empty() ? LangText(L"184=") : errorText};
  }

  static RequestKeyResult Made(KeptRequestKey& kept, const RequestKeyChoice& choice, std::wstring container,
                               std::optional<std::wstring> backup) {
    return {RequestKey(kept, choice.origin, choice.keySize, std::move(container), std::move(backup), true), {}};
  }

  // The key the page's last attempt left, when it was made as this attempt asks.
  static std::optional<RequestKey> Reused(KeptRequestKey& kept, const RequestKeyChoice& choice) {
    std::optional<KeptRequestKey::Held> taken;
    {
      const std::lock_guard lock(kept.m_mutex);
      taken.swap(kept.m_held);
    }
    if (!taken) return std::nullopt;
    KeptRequestKey::Held held = std::move(*taken);
    if (held.origin != choice.origin || held.keySize != choice.keySize ||
        held.backup.has_value() != choice.sendBackup) {
      // Left as it is: the service may still hold the request it was sent with.
      WriteLog("The key of an earlier request does not fit this one and is not reused");
      return std::nullopt;
    }
    WriteLog("The key of the earlier undelivered request is used again");
    return RequestKey(kept, held.origin, held.keySize, std::move(held.container), std::move(held.backup), true);
  }

  // The backup for the service; nothing when it cannot be made (logged).
  static std::optional<std::wstring> Backup(const SecretText& pkcs8) {
    std::wstring cipher = RsaEncryptWithServerCert(pkcs8.str());
    if (cipher.empty()) {
      WriteLog("The key backup could not be enciphered to the service certificate");
      return std::nullopt;
    }
    return cipher;
  }

  static RequestKeyResult Import(KeptRequestKey& kept, const RequestKeyChoice& choice, const SecretText& pkcs8) {
    std::optional<std::wstring> backup;
    if (choice.sendBackup) {
      backup = Backup(pkcs8);
      if (!backup) return Failure({});
    }
    std::wstring container;
    std::wstring errorText;
    if (CspImportPkcs8Key(pkcs8.str(), container, errorText) != 0) return Failure(errorText);
    if (container.empty()) return Failure({});
    return Made(kept, choice, std::move(container), std::move(backup));
  }

  static RequestKeyResult Make(RequestKeyChoice choice, KeptRequestKey& kept) {
    switch (choice.origin) {
      case KeyOrigin::Existing:
        if (choice.container.empty()) return Failure({});
        return {RequestKey(kept, choice.origin, 0, std::move(choice.container), std::nullopt, false), {}};
      case KeyOrigin::TokenPair: {
        if (auto reused = Reused(kept, choice)) return {std::move(reused), {}};
        std::wstring container = CspGenerateKeyPair(choice.keySize);
        if (container.empty()) return Failure({});
        return Made(kept, choice, std::move(container), std::nullopt);
      }
      case KeyOrigin::SoftwareKey: {
        if (auto reused = Reused(kept, choice)) return {std::move(reused), {}};
        std::wstring text;
        std::wstring errorText;
        const int result = CspGenerateSoftwareKeyPkcs8(choice.keySize, text, errorText);
        const SecretText pkcs8(std::move(text));
        if (result != 0) return Failure(errorText);
        return Import(kept, choice, pkcs8);
      }
      case KeyOrigin::Restored:
        if (auto reused = Reused(kept, choice)) return {std::move(reused), {}};
        if (choice.pkcs8.str().empty()) return Failure({});
        return Import(kept, choice, choice.pkcs8);
    }
    return Failure({});
  }
};

RequestKeyResult MakeRequestKey(RequestKeyChoice choice, KeptRequestKey& kept) {
  return RequestKeyMaker::Make(std::move(choice), kept);
}
