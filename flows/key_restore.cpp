/*
 * Deciphers a key backup by its encryptionId. For id 1, the triple-DES key comes out of
 * encryptionKey. It is held in a WipedText so that OPENSSL_cleanse clears it on every exit,
 * including the early return for a short key. For id 3, the backup is deciphered directly. Either
 * result is then trimmed, and a blank one counts as failure.
 */
#include "flows/key_restore.h"

#include <openssl/crypto.h>

#include "core/key_backup.h"
#include "core/log.h"
#include "core/tdes_base64.h"
#include "core/text_helpers.h"
#include "platform/text_convert.h"

namespace {

// A text whose characters are wiped when it goes.
class WipedText {
 public:
  explicit WipedText(std::string text) : m_text(std::move(text)) {}
  // Copying is deleted so the text exists in one place only, the one the destructor wipes.
  ~WipedText() { OPENSSL_cleanse(m_text.data(), m_text.size()); }
  WipedText(const WipedText&) = delete;
  WipedText& operator=(const WipedText&) = delete;
  const std::string& str() const { return m_text; }

 private:
  std::string m_text;
};

// Only this many bytes of the UTF-8 key text are used; a 24-byte text gives its first 16.
constexpr std::size_t kTdesKeyLength = 16;

}  // namespace

std::optional<SecretText> OpenKeyBackup(const std::wstring& keyBackup, int encryptionId,
                                        const std::wstring& encryptionKey) {
  // Whitespace is trimmed first, so a backup of blanks only counts as empty.
  const std::wstring cipher = TrimWhiteSpace(keyBackup);
  if (cipher.empty()) {
    WriteLog("The key backup is empty");
    return std::nullopt;
  }
  SecretText plain;
  switch (encryptionId) {
    case 1: {
      const SecretText keyText(RsaDecryptWithEmbeddedKey(encryptionKey));
      // The length check counts UTF-8 bytes, not wide characters.
      const WipedText tdesKey(WideToUtf8(keyText.str()));
      if (tdesKey.str().size() < kTdesKeyLength) {
        WriteLog("The key of the key backup could not be deciphered");
        return std::nullopt;
      }
      plain = SecretText(TdesDecryptBase64(cipher, std::string_view(tdesKey.str()).substr(0, kTdesKeyLength)));
      break;
    }
    case 3:
      plain = SecretText(RsaDecryptWithEmbeddedKey(cipher));
      break;
    default:
      WriteLog("Unknown key backup encryption. encryptionId= %i", encryptionId);
      return std::nullopt;
  }
  // Trimming comes after deciphering; an empty or blank result is refused here for both ids.
  SecretText trimmed(TrimWhiteSpace(plain.str()));
  if (trimmed.str().empty()) {
    WriteLog("The key backup could not be deciphered");
    return std::nullopt;
  }
  return trimmed;
}
