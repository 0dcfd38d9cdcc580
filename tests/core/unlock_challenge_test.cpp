/*
 * Checks the unlock challenge. It is the text, a #, and the clock's seconds, then the CRC-32 of
 * that text least significant byte first. Then come 1 to 8 pad bytes, each holding the pad count.
 * The whole is enciphered with the shared triple-DES key and base64-encoded. Decipher undoes the
 * last two steps so the plain bytes can be inspected.
 */
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/clock.h"
#include "core/crc32.h"
#include "core/des3.h"
#include "core/unlock_challenge.h"
#include "tests/support/test_settings.h"

namespace {

std::string Decipher(const std::wstring& challenge) {
  std::string bytes = Base64DecodeStd(std::string(challenge.begin(), challenge.end()));
  Des3Schedule schedule;
  EXPECT_TRUE(Des3SetSharedKey(schedule));
  EXPECT_TRUE(Des3EcbCryptBuffer(schedule, bytes, 1));
  return bytes;
}

TEST(UnlockChallengeTest, TextCrcAndAWholePadBlock) {
  testing_support::TestEnvironment env;
  ScopedClockOverride clock([] { return std::time_t{1700000000}; });
  // "ABCDEFGHIJKLMNOPQ#1700000000" is 28 bytes: with the CRC a multiple of 8, so 8 pad bytes follow.
  const std::wstring challenge = MakeUnlockChallenge(L"ABCDEFGHIJKLMNOPQ");
  // 40 plain bytes make 14 base64 groups of 4 characters (40 / 3, rounded up), so 56 characters.
  ASSERT_EQ(challenge.size(), 56u);

  const std::string plain = Decipher(challenge);
  ASSERT_EQ(plain.size(), 40u);
  const std::string text = "ABCDEFGHIJKLMNOPQ#1700000000";
  EXPECT_EQ(plain.substr(0, 28), text);
  const std::uint32_t crc = Crc32(28, reinterpret_cast<const unsigned char*>(text.data()));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<unsigned char>(plain[28 + i]), (crc >> (8 * i)) & 0xFF);
  EXPECT_EQ(plain.substr(32), std::string(8, '\x08'));
}

TEST(UnlockChallengeTest, ShortTextGetsPadBytesOfItsCount) {
  testing_support::TestEnvironment env;
  ScopedClockOverride clock([] { return std::time_t{1700000000}; });
  const std::string plain = Decipher(MakeUnlockChallenge(L"0A1B2C3D"));  // 19 bytes + 4 = 23
  ASSERT_EQ(plain.size(), 24u);
  // 23 bytes need one pad byte to reach 24, and that byte holds 1.
  EXPECT_EQ(plain.back(), '\x01');
}

TEST(UnlockChallengeTest, ChallengesASecondApartDiffer) {
  testing_support::TestEnvironment env;
  std::time_t now = 1700000000;
  ScopedClockOverride clock([&] { return now; });
  const std::wstring first = MakeUnlockChallenge(L"0A1B2C3D4E5F6071");
  now += 1;
  EXPECT_NE(first, MakeUnlockChallenge(L"0A1B2C3D4E5F6071"));
}

TEST(UnlockChallengeTest, EmptyWhenTheClockFailsOrTheKeyIsMissing) {
  testing_support::TestEnvironment env;
  {
    ScopedClockOverride clock([] { return static_cast<std::time_t>(-1); });
    EXPECT_EQ(MakeUnlockChallenge(L"0A1B2C3D"), L"");
  }
  // Removing the second key half from the settings also gives empty text.
  env.Remove("Des3KeyHalf2");
  EXPECT_EQ(MakeUnlockChallenge(L"0A1B2C3D"), L"");
}

}  // namespace
