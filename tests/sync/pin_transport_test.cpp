// The service's PIN transport form, as the synchronisation and the forgotten-PIN page decipher it.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/des3.h"
#include "core/log.h"
#include "core/pin_transport.h"
#include "platform/text_convert.h"
#include "testbed/service/pin_transport.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_settings.h"
#include "tests/support/test_log.h"

namespace {

// One layer enciphered with the shared key: the bytes as given (their length a multiple of 8).
std::string EncipherRaw(std::string bytes) {
  // The schedule gets the shared key and enciphers the bytes in place in ECB mode, so the length
  // must already be a whole number of 8-byte blocks. The result is then put in standard Base64. A
  // key or cipher failure fails the test through EXPECT_TRUE.
  Des3Schedule schedule;
  EXPECT_TRUE(Des3SetSharedKey(schedule));
  EXPECT_TRUE(Des3EcbCryptBuffer(schedule, bytes, kDes3Encrypt));
  return Base64EncodeStd(bytes);
}

// A layer padded with the pad count given (its bytes all that value).
std::string Layer(const std::string& plain, int pad) {
  // Appends pad copies of the byte with value pad, so a count of 0 appends nothing and 9 appends
  // nine bytes of 9. The caller must make the total a multiple of 8.
  return EncipherRaw(plain + std::string(static_cast<std::size_t>(pad), static_cast<char>(pad)));
}

// A layer with PKCS#5 padding.
std::string Padded(const std::string& plain) { return Layer(plain, static_cast<int>(8 - plain.size() % 8)); }

// The field reaches DecryptServicePin as wide text, so the Base64 of the outer layer is widened
// from UTF-8.
std::wstring Field(const std::string& outerBase64) { return Utf8ToWide(outerBase64); }

// Outer plaintext is a prefix, a '#', then the Base64 of the inner layer. The "another prefix"
// case shows that any text before the '#' is accepted.
const std::string kPrefix = "P#";

std::string Bytes(std::size_t count) { return std::string(count, 'x'); }

class PinTransportTest : public ::testing::Test {
 protected:
  std::string LogText() const { return testing_support::TodayLogText(); }

  testing_support::TestEnvironment environment;
};

TEST_F(PinTransportTest, ReadsWhatTheServiceEnciphers) {
  const std::optional<SecretText> pin = DecryptServicePin(testsvc::EncipherServicePin("123456"), kUserPinField);
  ASSERT_TRUE(pin);
  EXPECT_EQ(pin->str(), L"123456");
  // The PIN must never be written to the log.
  EXPECT_EQ(LogText().find("123456"), std::string::npos);
}

struct LayerCase {
  const char* name;
  std::wstring field;
  ServicePinField kind;
  // When this is empty the case expects a refusal.
  std::optional<std::wstring> pin;  // nothing: refused
  const char* logged;               // the log line of a refusal
};

TEST_F(PinTransportTest, SizesPadsAndSeparators) {
  // An inner ciphertext of n bytes: (n - 8) characters of PIN and a whole block of padding.
  const auto inner = [](std::size_t cipherBytes) { return Bytes(cipherBytes - 8); };
  // inner(72) is 64 'x' bytes plus a full block of eight 8s, so 72 bytes of ciphertext. The SO PIN
  // field accepts these 64 characters, while the user and new SO PIN fields refuse them; the user
  // field accepts 56 characters (64 bytes).
  const std::wstring accepted72 = Utf8ToWide(Bytes(64));
  // Outer sizes: Padded("1234") is 8 bytes, or 12 Base64 characters. So 107 + 1 + 12 = 120 bytes
  // pad to 128 and are accepted, while 115 + 1 + 12 = 128 bytes take a full pad block to 136 and
  // are refused.
  const LayerCase cases[] = {
      {"an inner SO PIN of 72 bytes", Field(Padded(kPrefix + Padded(inner(72)))), kSoPinField, accepted72, nullptr},
      {"an inner user PIN of 72 bytes", Field(Padded(kPrefix + Padded(inner(72)))), kUserPinField, std::nullopt,
       "Invalid ciphered userpin"},
      {"an inner new SO PIN of 72 bytes", Field(Padded(kPrefix + Padded(inner(72)))), kNewSoPinField, std::nullopt,
       "Invalid ciphered newSopin"},
      {"an inner user PIN of 64 bytes", Field(Padded(kPrefix + Padded(inner(64)))), kUserPinField,
       Utf8ToWide(Bytes(56)), nullptr},
      {"an outer layer of 128 bytes", Field(Padded(Bytes(107) + "#" + Padded("1234"))), kSoPinField, L"1234", nullptr},
      {"an outer layer of 136 bytes", Field(Padded(Bytes(115) + "#" + Padded("1234"))), kSoPinField, std::nullopt,
       "Invalid ciphered sopin"},
      {"a ciphertext of 12 bytes", Field(Base64EncodeStd(Bytes(12))), kSoPinField, std::nullopt,
       "Invalid ciphered sopin"},
      {"an inner ciphertext of 12 bytes", Field(Padded(kPrefix + Base64EncodeStd(Bytes(12)))), kUserPinField,
       std::nullopt, "Invalid ciphered userpin"},
      {"a pad count of 0", Field(Padded(kPrefix + Layer("12345678", 0))), kUserPinField, std::nullopt,
       "Invalid padding userpin"},
      {"a pad count of 9", Field(Layer(kPrefix + Padded("1234") + "123456789", 9)), kSoPinField, std::nullopt,
       "Invalid padding sopin"},
      {"an outer text without #", Field(Padded(std::string("P") + Padded("1234"))), kSoPinField, std::nullopt,
       "Invalid padding sopin"},
      {"nothing after #", Field(Padded("P#")), kUserPinField, std::nullopt, "Invalid padding userpin"},
      {"an empty field", L"", kSoPinField, std::nullopt, "Invalid padding sopin"},
      {"another prefix", Field(Padded(std::string("any prefix#") + Padded("4321"))), kUserPinField, L"4321", nullptr},
      {"a full block of padding", Field(Padded(kPrefix + Layer("12345678", 8))), kUserPinField, L"12345678", nullptr},
      {"a zero byte inside the PIN", Field(Padded(kPrefix + Padded(std::string("12\0" "34", 5)))), kUserPinField,
       L"12", nullptr},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The log's length is taken first so that only the lines this call adds are compared.
    const std::size_t logged = LogText().size();
    const std::optional<SecretText> pin = DecryptServicePin(c.field, c.kind);
    ASSERT_EQ(pin.has_value(), c.pin.has_value());
    const std::string newLines = LogText().substr(logged);
    if (c.pin) {
      EXPECT_EQ(pin->str(), *c.pin);
      // An accepted PIN leaves no log line at all.
      EXPECT_EQ(newLines, "");
    } else {
      EXPECT_NE(newLines.find(c.logged), std::string::npos) << newLines;
      // If the first and last newline are at the same place, a refusal adds at most one line.
      EXPECT_EQ(newLines.find('\n'), newLines.rfind('\n')) << "one line: " << newLines;
    }
  }
}

// The pad bytes go before the text is read: a PIN of several-byte characters keeps all of them.
TEST_F(PinTransportTest, KeepsEveryCharacterOfAMultiByteUtf8Pin) {
  // Characters here take several bytes in UTF-8, so stripping the pad bytes before conversion
  // keeps the whole PIN.
  const std::string pin = "mật-123-ĐƯ";
  const std::optional<SecretText> read = DecryptServicePin(Field(Padded(kPrefix + Padded(pin))), kUserPinField);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->str(), Utf8ToWide(pin));
}

TEST_F(PinTransportTest, BytesThatAreNotUtf8AreRefused) {
  // 0xFF and 0xFE are not valid UTF-8. They are refused as a ciphered error, not as a padding
  // error.
  EXPECT_FALSE(DecryptServicePin(Field(Padded(kPrefix + Padded("\xff\xfe"))), kUserPinField));
  EXPECT_NE(LogText().find("Invalid ciphered userpin"), std::string::npos);
}

TEST_F(PinTransportTest, WithoutTheSharedKeyNothingIsRead) {
  // The field is enciphered while the key is still present, so only the missing key can cause the
  // refusal.
  const std::wstring field = testsvc::EncipherServicePin("123456");
  environment.Remove("Des3KeyHalf1");
  EXPECT_FALSE(DecryptServicePin(field, kSoPinField));
}

}  // namespace
