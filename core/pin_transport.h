#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The form in which the service sends SO and user PINs (queued token operations, forgotten-PIN
// unblocking): standard base64 of the shared two-key triple-DES (ECB) ciphertext of
// "<prefix>#<inner>", where <inner> is standard base64 of the same cipher over the PIN. Each layer ends
// in 1 to 8 pad bytes whose last byte gives their count.

// A deciphered PIN. Its characters are wiped when it goes, so that no copy outlives its use.
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::wstring text) : m_text(std::move(text)) {}
  ~SecretText();
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText&& other) noexcept;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  const std::wstring& str() const { return m_text; }

 private:
  void Wipe();

  std::wstring m_text;
};

// Which PIN of a record a field holds: its name for the log and the size limit of its inner
// ciphertext (the outer one is always at most 128 bytes).
struct ServicePinField {
  std::string_view name;
  std::size_t innerLimit;
};

inline constexpr ServicePinField kSoPinField{"sopin", 128};
inline constexpr ServicePinField kUserPinField{"userpin", 64};
inline constexpr ServicePinField kNewSoPinField{"newSopin", 64};

// The PIN of one field, or nothing after one log line: "Invalid ciphered <name>" for a ciphertext that
// is too long or not whole 8-byte blocks, or a PIN that is not UTF-8; "Invalid padding <name>" for an
// empty ciphertext, a pad count outside 1 to 8 or an outer text without "#". The pad bytes are dropped
// before the text is read as UTF-8, and a zero byte ends it. Nothing of the PIN is logged.
std::optional<SecretText> DecryptServicePin(std::wstring_view field, const ServicePinField& kind);
