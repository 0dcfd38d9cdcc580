/*
 * Checks two-key triple-DES in ECB mode against known answers and the openssl command, and checks
 * the CRC-32 helper. It also checks TdesDecryptBase64, which base64-decodes, deciphers with a
 * 16-byte key text and drops the pad named by the last byte. Crypt builds a schedule from the two
 * 8-byte halves of a key and crypts a whole buffer. EncipherForBackup chains Crypt with base64 to
 * make inputs for the decryption under test.
 */
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/crc32.h"
#include "core/des3.h"
#include "core/tdes_base64.h"

namespace {

std::string FromHex(const std::string& hex) {
  std::string bytes;
  // Each pair of hex digits becomes one byte, read by std::stoi in base 16.
  for (std::size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

std::string ToHex(const std::string& bytes) {
  std::string hex;
  char two[3];
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

// The key's first 8 bytes are K1 and the next 8 are K2. Mode 1 deciphers, as the known-answer
// round trip shows.
std::string Crypt(const std::string& key16, std::string data, int mode) {
  Des3Schedule schedule;
  const auto* key = reinterpret_cast<const unsigned char*>(key16.data());
  EXPECT_TRUE(Des3SetKey2(schedule, key, key + 8));
  EXPECT_TRUE(Des3EcbCryptBuffer(schedule, data, mode));
  return data;
}

struct KnownAnswer {
  const char* key;
  const char* plain;
  const char* cipher;
};

TEST(Des3Test, KnownAnswers) {
  const KnownAnswer cases[] = {
      // K1 = K2 behaves as single DES (the FIPS 81 example).
      {"0123456789abcdef0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
      // Two-key triple-DES, as `openssl enc -des-ede-ecb -nopad` gives it.
      {"0123456789abcdeffedcba9876543210", "4e6f77206973207468652074696d6520666f7220616c6c20",
       "d80a0d8b2bae5e4e6a0094171abcfc2775d2235a706e232c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToHex(Crypt(FromHex(c.key), FromHex(c.plain), kDes3Encrypt)), c.cipher);
    EXPECT_EQ(ToHex(Crypt(FromHex(c.key), FromHex(c.cipher), 1)), c.plain);
  }
}

TEST(Des3Test, AgreesWithTheOpensslCommand) {
  const std::string key = "3b1f9a0c7e25d4886a0f1e2d3c4b5a69";
  const std::string plain = "00112233445566778899aabbccddeeff";
  // The plaintext bytes go to printf as three-digit octal escapes, so any byte, NUL included,
  // reaches openssl unchanged. od and tr turn the output into one run of lowercase hex to compare
  // with ToHex.
  const std::string command = "printf '" + [&] {
    std::string escaped;
    for (unsigned char b : FromHex(plain)) {
      char octal[6];
      std::snprintf(octal, sizeof octal, "\\%03o", b);
      escaped += octal;
    }
    return escaped;
  }() + "' | openssl enc -des-ede-ecb -nopad -K " + key + " | od -An -tx1 | tr -d ' \\n'";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[128] = {};
  // Reads at most 127 bytes, so the zeroed last byte stays. The 16-byte ciphertext gives 32 hex
  // characters.
  const std::size_t read = std::fread(buffer, 1, sizeof buffer - 1, pipe);
  pclose(pipe);
  EXPECT_EQ(ToHex(Crypt(FromHex(key), FromHex(plain), kDes3Encrypt)), std::string(buffer, read));
}

TEST(Des3Test, RefusesPartialBlocks) {
  Des3Schedule schedule;
  const unsigned char key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(Des3SetKey2(schedule, key, key));
  // 12 bytes is not a multiple of the 8-byte block, so the call must return false.
  std::string data(12, 'x');
  EXPECT_FALSE(Des3EcbCryptBuffer(schedule, data, kDes3Encrypt));
}

TEST(Crc32Test, IsTheComplementOfTheUsualCrc) {
  EXPECT_EQ(Crc32(3, reinterpret_cast<const unsigned char*>("abc")), 0xCADBBE3Du);
  // With no bytes the result is all ones. That is the complement of the usual CRC-32 of empty
  // input, which is 0.
  EXPECT_EQ(Crc32(0, nullptr), 0xFFFFFFFFu);
}

// Enciphers plaintext bytes for TdesDecryptBase64 with the key text.
std::wstring EncipherForBackup(const std::string& key16, const std::string& plain) {
  const std::string cipher = Crypt(key16, plain, kDes3Encrypt);
  const std::string encoded = Base64EncodeStd(cipher);
  return std::wstring(encoded.begin(), encoded.end());
}

TEST(TdesDecryptBase64Test, DropsThePadBytesNamedByTheLastByte) {
  const std::string key = "0123456789ABCDEF";
  const struct {
    std::string plain;
    std::string expected;  // empty: failure
  } cases[] = {
      {std::string("hello") + "\x03\x03\x03", "hello"},
      {std::string("12345678") + std::string(8, '\x08'), "12345678"},
      {std::string("1234567") + '\x01', "1234567"},
      {std::string("1234567") + '\x00', ""},  // pad byte 0
      {std::string("1234567") + '\x09', ""},  // pad byte above 8
  };
  // The result is the base64 text of the kept bytes, so the expected side goes through
  // BinaryToBase64W. A pad byte of 0 or above 8 empties the whole result. A full block of eight 8s
  // is dropped entirely.
  for (const auto& c : cases) {
    const std::wstring result = TdesDecryptBase64(EncipherForBackup(key, c.plain), key);
    if (c.expected.empty()) {
      EXPECT_EQ(result, L"") << c.plain;
    } else {
      EXPECT_EQ(result, BinaryToBase64W(c.expected)) << c.plain;
    }
  }
}

TEST(TdesDecryptBase64Test, RefusesBadInput) {
  const std::string key = "0123456789ABCDEF";
  EXPECT_EQ(TdesDecryptBase64(L"", key), L"");
  EXPECT_EQ(TdesDecryptBase64(L"not base64!", key), L"");
  EXPECT_EQ(TdesDecryptBase64(L"YWJjZGVmZ2hpag==", key), L"");  // 10 bytes: not whole blocks
  // A five-byte key text fails even on a ciphertext that is valid under the right key.
  EXPECT_EQ(TdesDecryptBase64(EncipherForBackup(key, std::string(7, 'a') + '\x01'), "short"), L"");
}

}  // namespace
