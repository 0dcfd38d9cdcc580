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

RequestKey::RequestKey(KeptRequestKey& kept, Source source, KeptRequestKey::Held held)
    : m_kept(&kept), m_source(source), m_held(std::move(held)) {}

RequestKey::RequestKey(RequestKey&& other) noexcept
    : m_kept(other.m_kept),
      m_source(other.m_source),
      m_held(std::move(other.m_held)),
      m_sent(other.m_sent),
      m_settled(std::exchange(other.m_settled, true)) {}

RequestKey::~RequestKey() {
  if (m_sent) {
    KeepForNextAttempt();
  } else {
    Remove();
  }
}

std::wstring RequestKey::CreateCsr(const std::wstring& subjectText) const {
  return m_held.container.empty() ? std::wstring() : CspCreateCsr(subjectText, m_held.container);
}

void RequestKey::AddBackupTo(ws::CertificateRequest& request) const {
  if (!m_held.backup) return;
  request.pkcs8PrivateKey = *m_held.backup;
  request.encryptionKey = std::wstring();
  request.encryptionId = 3;
}

void RequestKey::KeepForRequest() { m_settled = true; }

void RequestKey::KeepForNextAttempt() {
  if (m_settled) return;
  m_settled = true;
  if (m_source == Source::TokenHeld) return;
  const std::lock_guard lock(m_kept->m_mutex);
  m_kept->m_held = m_held;
}

void RequestKey::Remove() {
  if (m_settled) return;
  if (m_source == Source::Kept) {
    WriteLog("The key of an earlier unanswered request stays for its next attempt: %s",
             WideToUtf8(m_held.container).c_str());
    KeepForNextAttempt();
    return;
  }
  m_settled = true;
  if (m_source != Source::MadeNow || m_held.container.empty()) return;
  // Public key first, as the token lists a pair; each call removes the one object of the container.
  const CK_RV publicRv = P11DeletePublicKeyByContainer(m_held.container);
  const CK_RV privateRv = P11DeletePrivateKeyByContainer(m_held.container);
  if (publicRv == CKR_OK && privateRv == CKR_OK) {
    WriteLog("The key pair of an unfinished request was removed: %s", WideToUtf8(m_held.container).c_str());
  }
}

// Builds the keys: the friend of both classes.
struct RequestKeyMaker {
  static RequestKeyResult Failure(const std::wstring& errorText) {
    return {std::nullopt, errorText.empty() ? LangText(L"184=") : errorText};
  }

  static RequestKeyResult Made(KeptRequestKey& kept, const RequestKeyChoice& choice, std::wstring container,
                               std::optional<std::wstring> backup) {
    // The key as the token holds it, so that a later attempt knows it again.
    std::string publicKey = CspContainerPublicKey(container);
    KeptRequestKey::Held held{choice.request, choice.origin,    choice.keySize,
                              std::move(container), std::move(publicKey), std::move(backup)};
    return {RequestKey(kept, RequestKey::Source::MadeNow, std::move(held)), {}};
  }

  // True when the key the page's last attempt kept is the one this attempt asks for.
  static bool Fits(const KeptRequestKey::Held& held, const RequestKeyChoice& choice) {
    if (held.request != choice.request || held.origin != choice.origin || held.keySize != choice.keySize ||
        held.backup.has_value() != choice.sendBackup || held.publicKey.empty()) {
      return false;
    }
    if (choice.origin == KeyOrigin::Restored && Pkcs8PublicKey(choice.pkcs8.str()) != held.publicKey) return false;
    // On the token in use, with the same key: after a token swap it is not there.
    return CspContainerPublicKey(held.container) == held.publicKey;
  }

  // The key the page's last attempt kept, when it fits this attempt; otherwise it stays on the token
  // (the service may still answer the request it was sent with) and in the page's keeping.
  static std::optional<RequestKey> Reused(KeptRequestKey& kept, const RequestKeyChoice& choice) {
    std::optional<KeptRequestKey::Held> held;
    {
      const std::lock_guard lock(kept.m_mutex);
      held = kept.m_held;
    }
    if (!held) return std::nullopt;
    if (!Fits(*held, choice)) {
      WriteLog("The key of an earlier unanswered request is not for this one: it stays and a key is made");
      return std::nullopt;
    }
    {
      const std::lock_guard lock(kept.m_mutex);
      // Another worker of the page may have taken it meanwhile.
      if (!kept.m_held || kept.m_held->container != held->container) return std::nullopt;
      kept.m_held.reset();
    }
    WriteLog("The key of the earlier undelivered request is used again");
    return RequestKey(kept, RequestKey::Source::Kept, std::move(*held));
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
      case KeyOrigin::Existing: {
        if (choice.container.empty()) return Failure({});
        KeptRequestKey::Held held{choice.request, choice.origin, 0, std::move(choice.container), {}, std::nullopt};
        return {RequestKey(kept, RequestKey::Source::TokenHeld, std::move(held)), {}};
      }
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
        if (choice.pkcs8.str().empty()) return Failure({});
        if (auto reused = Reused(kept, choice)) return {std::move(reused), {}};
        return Import(kept, choice, choice.pkcs8);
    }
    return Failure({});
  }
};

RequestKeyResult MakeRequestKey(RequestKeyChoice choice, KeptRequestKey& kept) {
  return RequestKeyMaker::Make(std::move(choice), kept);
}
