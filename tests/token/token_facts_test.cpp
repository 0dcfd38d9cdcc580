// The token information page's values formed from CK_TOKEN_INFO: the padded label and serial, the
// memory sums and the versions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "token/token_facts.h"

namespace {

// Mirrors CK_TOKEN_INFO text fields: all N bytes blank, then up to N bytes of text copied, cut if
// longer, with no terminating zero.
template <std::size_t N>
void Fill(CK_UTF8CHAR (&field)[N], const std::string& text) {
  std::memset(field, ' ', N);
  std::memcpy(field, text.data(), std::min(N, text.size()));
}

// Memory sums for the page: total 32768 + 65536 = 98304, free 1000 + 24 = 1024.
CK_TOKEN_INFO Info() {
  CK_TOKEN_INFO info{};
  Fill(info.label, "ZEL Token");
  Fill(info.serialNumber, "0A1B2C3D4E5F6071");
  info.ulTotalPublicMemory = 32768;
  info.ulTotalPrivateMemory = 65536;
  info.ulFreePublicMemory = 1000;
  info.ulFreePrivateMemory = 24;
  info.ulMaxPinLen = 255;
  info.ulMinPinLen = 4;
  info.hardwareVersion = {1, 0};
  info.firmwareVersion = {2, 11};
  return info;
}

TEST(TokenFactsTest, AWholeRecordFormed) {
  const TokenFacts facts = FormTokenFacts(Info());
  EXPECT_EQ(facts.label, L"ZEL Token");
  EXPECT_EQ(facts.serial, L"0A1B2C3D4E5F6071");
  EXPECT_EQ(facts.totalMemory, L"98304");
  EXPECT_EQ(facts.freeMemory, L"1024");
  EXPECT_EQ(facts.maxPinLength, L"255");
  EXPECT_EQ(facts.minPinLength, L"4");
  EXPECT_EQ(facts.hardwareVersion, L"1.0");
  EXPECT_EQ(facts.firmwareVersion, L"2.11");
}

// An all-blank label keeps one blank, a zero byte ends the text, UTF-8 bytes become wide
// characters, and a full 32-byte label is kept whole.
TEST(TokenFactsTest, LabelsLoseTheirTrailingBlanksButNeverTheFirstByte) {
  const struct {
    std::string field;
    std::wstring shown;
  } cases[] = {
      {"Holder1", L"Holder1"},                  // seven letters padded to 32
      {"", L" "},                               // 32 blanks: one stays
      {"  Two  words", L"  Two  words"},         // leading and inner blanks kept
      {"Th\xe1\xba\xbb k\xc3\xbd s\xe1\xbb\x91", L"Thẻ ký số"},
      {std::string("Cut\0rest", 8), L"Cut"},  // a zero byte ends it
      {std::string(32, 'L'), std::wstring(32, L'L')},
  };
  for (const auto& c : cases) {
    CK_TOKEN_INFO info{};
    Fill(info.label, c.field);
    EXPECT_EQ(TokenLabelText(info.label), c.shown);
  }
}

// Either part being CK_UNAVAILABLE_INFORMATION empties the row. Sums wrap at 32 bits and are shown
// signed: 0x80000000 + 0 gives -2147483648, and 0xFFFFFFFF + 2 wraps to 1.
TEST(TokenFactsTest, MemoryReportedUnavailableLeavesItsRowEmpty) {
  const struct {
    CK_ULONG publicPart;
    CK_ULONG privatePart;
    std::wstring shown;
  } cases[] = {
      {CK_UNAVAILABLE_INFORMATION, CK_UNAVAILABLE_INFORMATION, L""},
      {CK_UNAVAILABLE_INFORMATION, 65536, L""},
      {32768, CK_UNAVAILABLE_INFORMATION, L""},
      {0, 0, L"0"},
      {0x80000000, 0, L"-2147483648"},  // a 32-bit sum shown signed
      {0xFFFFFFFF, 2, L"1"},
  };
  for (const auto& c : cases) {
    CK_TOKEN_INFO info = Info();
    // Total and free get the same parts, so one case checks both rows.
    info.ulTotalPublicMemory = info.ulFreePublicMemory = c.publicPart;
    info.ulTotalPrivateMemory = info.ulFreePrivateMemory = c.privatePart;
    const TokenFacts facts = FormTokenFacts(info);
    EXPECT_EQ(facts.totalMemory, c.shown) << c.publicPart << " + " << c.privatePart;
    EXPECT_EQ(facts.freeMemory, c.shown) << c.publicPart << " + " << c.privatePart;
  }
}

}  // namespace
