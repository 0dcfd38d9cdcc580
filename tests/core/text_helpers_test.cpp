/*
 * Checks small text helpers. These are comma escaping in distinguished names, removing blanks, the
 * 4-to-20-digit check, time written at UTC+7, and the web, HTTPS and mail address checks.
 */
#include <gtest/gtest.h>

#include "core/text_helpers.h"
#include "core/web_address.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(DnCommasTest, EscapeAndUnescapeRoundTrip) {
  EXPECT_EQ(EscapeDnCommas(L"Công ty A, B"), L"Công ty A\\, B");
  EXPECT_EQ(UnescapeDnCommas(L"Công ty A\\, B"), L"Công ty A, B");
  // Each comma gets its own backslash, so runs of commas and empty text also round-trip.
  for (const wchar_t* text : {L"a,b,,c", L"no commas", L""}) EXPECT_EQ(UnescapeDnCommas(EscapeDnCommas(text)), text);
  EXPECT_EQ(EscapeDnCommas(L"no commas"), L"no commas");
}

// Only the space character goes; the tab stays.
TEST(RemoveSpacesTest, RemovesOnlyBlanks) { EXPECT_EQ(RemoveSpaces(L" 0a 1b\t2c "), L"0a1b\t2c"); }

TEST(IsDigits4to20Test, LengthAndDigits) {
  EXPECT_FALSE(IsDigits4to20(L"123"));
  EXPECT_TRUE(IsDigits4to20(L"1234"));
  EXPECT_TRUE(IsDigits4to20(std::wstring(20, L'9')));
  EXPECT_FALSE(IsDigits4to20(std::wstring(21, L'9')));
  EXPECT_FALSE(IsDigits4to20(L"12a4"));
  EXPECT_FALSE(IsDigits4to20(L""));
}

TEST(FormatLocalTimeTest, WritesUtcPlusSevenInAnyTimeZone) {
  for (const char* zone : {"UTC", "America/New_York", "Asia/Ho_Chi_Minh"}) {
    testing_support::ScopedEnv tz("TZ", std::string(zone));
    // tzset makes the C library read TZ again. The call after the loop reads it once the scope has
    // restored it.
    tzset();
    // 2026-02-13 17:30:05 UTC is 2026-02-14 00:30:05 at UTC+7.
    EXPECT_EQ(FormatLocalTime(1771003805), L"2026-02-14 00:30:05+07:00") << zone;
  }
  tzset();
}

TEST(WebAddressTest, SchemesAreCheckedWithoutRegardToCase) {
  const struct {
    const wchar_t* address;
    bool web;
    bool https;
  } cases[] = {{L"https://ca.example.vn/x", true, true}, {L"HTTPS://ca.example.vn", true, true},
               {L"http://ca.example.vn", true, false},   {L"https://", false, false},
               {L"file:///etc/passwd", false, false},    {L"javascript:alert(1)", false, false},
               {L" https://ca.example.vn", false, false}, {L"", false, false}};
  // The scheme must start the text and be followed by more. A leading blank, file: and javascript:
  // are all refused.
  for (const auto& c : cases) {
    EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
    EXPECT_EQ(IsHttpsAddress(c.address), c.https) << c.address;
  }
  EXPECT_TRUE(IsMailAddress(L"mailto:a@b.vn"));
  EXPECT_FALSE(IsMailAddress(L"mailto:"));
}

}  // namespace
