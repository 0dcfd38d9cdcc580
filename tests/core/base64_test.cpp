#include <cstdint>

#include <gtest/gtest.h>

#include "core/base64.h"

namespace {

TEST(Base64EncodeStdTest, PadsFinalGroups) {
  EXPECT_EQ(Base64EncodeStd(std::string_view("")), "");
  EXPECT_EQ(Base64EncodeStd(std::string_view("a")), "YQ==");
  EXPECT_EQ(Base64EncodeStd(std::string_view("ab")), "YWI=");
  EXPECT_EQ(Base64EncodeStd(std::string_view("abc")), "YWJj");
  EXPECT_EQ(Base64EncodeStd(std::string_view("\xff\xfe\x00", 3)), "//4A");
}

struct DecodeCase {
  std::string text;
  std::string bytes;
};

TEST(Base64DecodeStdTest, StopsAtPaddingOrForeignCharacters) {
  const DecodeCase cases[] = {
      {"YWJj", "abc"},
      {"YWJjZGVm", "abcdef"},
      {"YWJj\r\nZGVm", "abc"},  // a line break ends the decoding
      {"YQ==", "a"},
      {"YWI", "ab"},            // a final group of three characters
      {"YWJjZ", "abc"},         // a single leftover character gives nothing
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64DecodeStd(c.text), c.bytes) << c.text;
}

TEST(Base64DecodeRawTest, SkipsForeignCharactersAndChecksGroups) {
  EXPECT_FALSE(Base64DecodeRaw("YQ"));              // two valid characters
  EXPECT_EQ(Base64DecodeRaw("YQ=="), "a");          // four characters ending in two "="
  EXPECT_EQ(Base64DecodeRaw("YWJj\r\nZGVm"), "abcdef");
  EXPECT_EQ(Base64DecodeRaw("YWI=ZGVm"), "ab");     // characters after a padded group are ignored
  EXPECT_FALSE(Base64DecodeRaw("Y==="));            // three "=" in a group
  EXPECT_FALSE(Base64DecodeRaw(""));
  EXPECT_FALSE(Base64DecodeRaw("\r\n"));
}

TEST(BinaryToBase64WTest, BreaksLinesAfterSixtyFourCharacters) {
  const std::string bytes(60, 'x');  // 80 characters of base64
  const std::wstring text = BinaryToBase64W(bytes);
  ASSERT_EQ(text.size(), 80u + 4u);
  EXPECT_EQ(text.substr(64, 2), L"\r\n");
  EXPECT_EQ(text.substr(82), L"\r\n");
  EXPECT_EQ(BinaryToBase64W(std::string_view()), L"");
}

TEST(Base64DecodeAnyTest, AcceptsPemAndLineBreaksButNothingElse) {
  EXPECT_EQ(Base64DecodeAny(L"YWJj"), "abc");
  EXPECT_EQ(Base64DecodeAny(L"-----BEGIN X-----\r\nYWJj\r\nZGVm\r\n-----END X-----\r\n"), "abcdef");
  EXPECT_EQ(Base64DecodeAny(L"YW Jj\tZA=="), "abcd");
  EXPECT_EQ(Base64DecodeAny(L"YWJ"), "");        // not a whole group
  EXPECT_EQ(Base64DecodeAny(L"YW*j"), "");       // foreign character
  EXPECT_EQ(Base64DecodeAny(L"YQ==YWJj"), "");   // data after the padding
  EXPECT_EQ(Base64DecodeAny(L""), "");
  // Wide characters whose low byte is in the alphabet are foreign all the same.
  for (const wchar_t foreign : {static_cast<wchar_t>(0xFFFFFF5A), static_cast<wchar_t>(0x15A),
                                static_cast<wchar_t>(0x1005A)}) {
    EXPECT_EQ(Base64DecodeAny(std::wstring(L"YWJ") + foreign), "") << static_cast<std::uint32_t>(foreign);
  }
}

}  // namespace
