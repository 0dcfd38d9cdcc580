// The synchronisation's pure functions: sticker colours, the reported subject text.
#include <string>

#include <gtest/gtest.h>

#include "app/sync/certificate_report.h"
#include "app/sync/hex_color.h"

namespace {

TEST(ParseHexColor, SixOrThreeDigitsRedFirst) {
  const struct {
    const char* text;
    COLORREF colour;
  } cases[] = {
      {"#FF0000", 0x0000FF}, {"0a8", 0x88AA00}, {"#ABC", 0xCCBBAA}, {"00ff7F", 0x7FFF00},
      {"#12345", 0},         {"", 0},           {"#", 0},           {"GG0000", 0},
      {"##ABC", 0},          {"abcd", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHexColor(c.text), c.colour) << c.text;
}

TEST(NormaliseReportedSubject, FourReplacementsAtEveryOccurrence) {
  const struct {
    std::wstring platform;
    std::wstring reported;
  } cases[] = {
      {L"CN=A, S=Hà Nội, C=VN", L"CN=A, ST=Hà Nội, C=VN"},
      {L"Phone=0901, OID.0.9.2342.19200300.100.1.1=CMND:1, CN=A",
       L"telephoneNumber=0901, 0.9.2342.19200300.100.1.1=CMND:1, CN=A"},
      {L"O=\"Cty \"\"X\"\", Ltd\", CN=B", L"O=\"Cty \"X\", Ltd\", CN=B"},
      {L"ST=Hà Nội, OID.2.5.4.97=VN", L"ST=Hà Nội, OID.2.5.4.97=VN"},
      {L"CN=S=1, S=S=", L"CN=ST=1, ST=ST="},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseReportedSubject(c.platform), c.reported);
}

}  // namespace
