// The synchronisation's pure functions: sticker colours, the reported subject text, report look-ups.
#include <string>
#include <vector>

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

TEST(FindInReport, ByThumbprintWhenGivenElseBySerial) {
  std::vector<ws::CertificateRequest> report(2);
  report[0].serialNumber = L"0a0b";
  report[0].thumbprint = L"AA11";
  report[1].serialNumber = L"0c0d";
  report[1].thumbprint = L"BB22";
  EXPECT_EQ(FindInReport(report, L"bb22", L"0a0b"), 1u);
  EXPECT_EQ(FindInReport(report, L"", L"0A0B"), 0u);
  EXPECT_EQ(FindInReport(report, std::nullopt, L"0C0D"), 1u);
  EXPECT_EQ(FindInReport(report, L"CC33", L"0a0b"), std::nullopt);
  EXPECT_EQ(FindInReport(report, std::nullopt, L""), std::nullopt);
  EXPECT_EQ(FindInReport(report, std::nullopt, std::nullopt), std::nullopt);
}

}  // namespace
