/*
 * Checks that ParseRemoteConfig fills each "IDnn=" field from that key's first match anywhere in
 * the text, even inside another key's value, trimmed of spaces, tabs and CR, and leaves absent
 * keys empty. It also checks that lookups are case-sensitive and how ReadConfigInteger turns a
 * value into an int.
 */
#include <gtest/gtest.h>

#include "app/remote_config.h"

namespace {

TEST(RemoteConfigTest, FirstOccurrenceAnywhereTrimmed) {
  const std::wstring text =
      L"ID04=  Tin mới \r\n"
      L"ID05=\r\n"
      L"ID07=https://ws.example.vn/TokenService/TokenWS\r\n"
      L"ID09=https://ca.example.vn/xID08=https://inside.example.vn/\r\n"
      L"ID08=https://dl.example.vn/download/tokenV1/\r\n"
      L"ID04=second occurrence\r\n"
      L"ID11=\tx\t";
  const RemoteConfig config = ParseRemoteConfig(text);
  EXPECT_EQ(config.id04, L"Tin mới");
  EXPECT_EQ(config.id05, L"");
  EXPECT_EQ(config.id07, L"https://ws.example.vn/TokenService/TokenWS");
  EXPECT_EQ(config.id08, L"https://inside.example.vn/");  // found inside the value of ID09
  EXPECT_EQ(config.id09, L"https://ca.example.vn/xID08=https://inside.example.vn/");
  EXPECT_EQ(config.id11, L"x");
  EXPECT_EQ(config.id06, std::nullopt);
  EXPECT_EQ(config.id22, std::nullopt);
}

TEST(RemoteConfigTest, KeysAreCaseSensitiveAndAnEmptyTextHasNone) {
  EXPECT_EQ(FindConfigValue(L"id07=x", L"ID07="), std::nullopt);
  EXPECT_EQ(FindConfigValue(L"", L"ID07="), std::nullopt);
  EXPECT_EQ(FindConfigValue(L"ID07=last", L"ID07="), L"last");
}

TEST(RemoteConfigTest, IntegersReadTheirLeadingDigits) {
  const struct {
    const wchar_t* value;
    int number;
  } cases[] = {{L"0", 0}, {L"1", 1}, {L"-3", -3}, {L"+7x", 7}, {L"12abc", 12}, {L"abc", 0}, {L"", 0},
               {L"99999999999", 2147483647}, {L"2147483647", 2147483647}, {L"-2147483648", -2147483647 - 1},
               {L"-99999999999", -2147483647 - 1}};
  // Reading accepts a leading sign and stops at the first non-digit, so "12abc" gives 12 and "abc"
  // or "" gives 0. Values past the int range clamp to its limits, so "-99999999999" gives
  // -2147483648.
  for (const auto& c : cases) EXPECT_EQ(ReadConfigInteger(c.value), c.number) << c.value;
}

}  // namespace
