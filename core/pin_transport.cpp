/*
 * Deciphers PINs that the service sends in two nested layers. DecryptServicePin narrows the field
 * to ASCII, and DecryptLayer base64-decodes, deciphers and unpads the outer layer. The text after
 * the first '#' then goes through DecryptLayer again with the field's inner limit, and the result
 * is read as UTF-8. Intermediate bytes are held in WipedBytes and the PIN in SecretText, and both
 * overwrite their characters with OPENSSL_cleanse when they go.
 */
#include "core/pin_transport.h"

#include <openssl/crypto.h>

#include "core/base64.h"
#include "core/des3.h"
#include "core/log.h"
#include "platform/text_convert.h"

namespace {

constexpr std::size_t kOuterLimit = 128;
constexpr std::size_t kBlockBytes = 8;
constexpr unsigned char kMaxPad = 8;

// Bytes that are wiped when they go.
class WipedBytes {
 public:
  WipedBytes() = default;
  explicit WipedBytes(std::string bytes) : m_bytes(std::move(bytes)) {}
  ~WipedBytes() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }
  WipedBytes(const WipedBytes&) = delete;
  WipedBytes& operator=(const WipedBytes&) = delete;

  std::string& bytes() { return m_bytes; }

 private:
  std::string m_bytes;
};

void LogField(const char* failure, std::string_view name) {
  WriteLog("%s %.*s", failure, static_cast<int>(name.size()), name.data());
}

// The field's characters as bytes; a character beyond one byte cannot be base64 and ends the text.
std::string NarrowBase64Text(std::wstring_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (const wchar_t c : text) {
    // Example: "QUJD" followed by an accented letter narrows to "QUJD", and decoding sees only
    // that leading part.
    if (c < 0 || c > 0x7F) break;
    narrow.push_back(static_cast<char>(c));
  }
  return narrow;
}

// One layer: base64 text in, the plaintext without its pad bytes out.
bool DecryptLayer(std::string_view base64, std::size_t limit, std::string_view name, WipedBytes& plain) {
  plain.bytes() = Base64DecodeStd(base64);
  std::string& data = plain.bytes();
  // The limits apply to the decoded bytes: 136 bytes fails the outer limit of 128, and 20 bytes
  // fails as not whole blocks.
  if (data.size() > limit || data.size() % kBlockBytes != 0) {
    LogField("Invalid ciphered", name);
    return false;
  }
  Des3Schedule schedule;
  // An empty ciphertext skips deciphering and then fails the pad check below with a pad of 0.
  if (!data.empty() && (!Des3SetSharedKey(schedule) || !Des3EcbCryptBuffer(schedule, data, 1))) {
    LogField("Invalid ciphered", name);
    return false;
  }
  const auto pad = data.empty() ? 0 : static_cast<unsigned char>(data.back());
  // Example: 16 deciphered bytes ending in 0x03 keep 13. A last byte of 0, or of 9 and above, is
  // rejected. Only the last byte is checked.
  if (pad < 1 || pad > kMaxPad) {
    LogField("Invalid padding", name);
    return false;
  }
  const std::size_t kept = data.size() - pad;
  OPENSSL_cleanse(data.data() + kept, pad);
  data.resize(kept);
  // Everything from the first zero byte on is wiped and dropped, so a PIN never contains a zero
  // byte.
  if (const std::size_t zero = data.find('\0'); zero != std::string::npos) {
    OPENSSL_cleanse(data.data() + zero, data.size() - zero);
    data.resize(zero);
  }
  return true;
}

}  // namespace

SecretText::~SecretText() { Wipe(); }

// The source is wiped after the move, so it holds no characters whatever the move left behind.
SecretText::SecretText(SecretText&& other) noexcept : m_text(std::move(other.m_text)) { other.Wipe(); }

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    Wipe();
    m_text = std::move(other.m_text);
    other.Wipe();
  }
  return *this;
}

void SecretText::Wipe() {
  // The whole buffer: a moved-from or shortened text may keep characters beyond its size.
  m_text.resize(m_text.capacity());
  OPENSSL_cleanse(m_text.data(), m_text.size() * sizeof(wchar_t));
  m_text.clear();
}

std::optional<SecretText> DecryptServicePin(std::wstring_view field, const ServicePinField& kind) {
  WipedBytes outer;
  if (!DecryptLayer(NarrowBase64Text(field), kOuterLimit, kind.name, outer)) return std::nullopt;

  // The first '#' splits the text; the prefix before it is neither checked nor used.
  const std::size_t hash = outer.bytes().find('#');
  if (hash == std::string::npos) {
    LogField("Invalid padding", kind.name);
    return std::nullopt;
  }
  WipedBytes inner;
  if (!DecryptLayer(std::string_view(outer.bytes()).substr(hash + 1), kind.innerLimit, kind.name, inner)) {
    return std::nullopt;
  }
  SecretText pin(Utf8ToWide(inner.bytes()));
  // Empty wide text from non-empty bytes is taken as a failed conversion. Eight bytes that are all
  // pad deciphers to empty bytes and passes here as an empty PIN.
  if (pin.str().empty() && !inner.bytes().empty()) {
    LogField("Invalid ciphered", kind.name);  // not UTF-8
    return std::nullopt;
  }
  return pin;
}
