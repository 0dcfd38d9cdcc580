/*
 * Tests ReadServiceSubject, which turns a service subject, a certificate type and a comma mode
 * into rows, province, country, person and organisation id kinds, and a customer type. Each case
 * lists every expected output, and the rows are compared through Shown so that a failure prints
 * every row in brackets, empty ones included.
 */
#include <gtest/gtest.h>

#include "flows/subject_text.h"
#include "platform/text_convert.h"

namespace {

// Key text before each number in a service subject, put in front of values such as L"CMND:1".
const std::wstring kUid = L"0.9.2342.19200300.100.1.1=";

// personIdType and orgIdType are nullopt when no recognised prefix was read for that side, for
// example a lower-case "cmnd:".
struct ReadingCase {
  const char* name;
  std::wstring subject;
  std::wstring certType;
  EscapedCommas commas;
  std::array<std::wstring, kSubscriberRowCount> rows;
  std::wstring province;
  std::wstring country;
  std::optional<int> personIdType;
  std::optional<int> orgIdType;
  int customerType;
  friend void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }
};

// The brackets make empty and blank rows visible in failure output, where a plain join would run
// them together.
std::string Shown(const std::array<std::wstring, kSubscriberRowCount>& rows) {
  std::string text;
  for (const auto& row : rows) {
    text += '[';
    text += WideToUtf8(row);
    text += ']';
  }
  return text;
}

class ReadServiceSubjectTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReadServiceSubjectTest, PlacesTheValuesInTheRows) {
  const ReadingCase& c = GetParam();
  // The comma mode changes how a number is read. With kWhole, escaped commas are undone over the
  // whole text first, so "CMND:12\,34" gives "12". With kPerValue, the number keeps its backslash
  // and gives "12\".
  const SubjectReading reading = ReadServiceSubject(c.subject, c.certType, c.commas);
  EXPECT_EQ(reading.customerType, c.customerType);
  EXPECT_EQ(Shown(reading.rows), Shown(c.rows));
  EXPECT_EQ(WideToUtf8(reading.province), WideToUtf8(c.province));
  EXPECT_EQ(WideToUtf8(reading.country), WideToUtf8(c.country));
  EXPECT_EQ(reading.personIdType, c.personIdType);
  EXPECT_EQ(reading.orgIdType, c.orgIdType);
}

// Short names so each case fits on few lines.
constexpr auto kWhole = EscapedCommas::WholeText;
constexpr auto kPerValue = EscapedCommas::PerValue;

// From these cases: the certificate type ignores case, and an unknown one such as RETAIL reads as
// ENTERPRISE. A comma with no "=" after it stays in the value, so O gives "Tap doan X, Y". A value
// holding "=" with no comma before it reads as empty. CMND wins over an earlier HC. MST is the
// person kind for personal, the organisation kind for enterprise, and an empty MST still sets kind
// 4. A pair of enclosing quotes is removed, but a quote on one side only stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadServiceSubjectTest,
    ::testing::Values(
        ReadingCase{"WorkedExample",
                    L"CN=AN BINH, " + kUid + L"CCCD:0791 23456789, telephoneNumber=0903 123456, L=Q1, ST=HCM, C=VN",
                    L"PERSONAL", kWhole, {L"AN BINH", L"079123456789", L"", L"0903123456", L"Q1"}, L"HCM", L"VN", 3,
                    std::nullopt, PERSONAL},
        ReadingCase{"CommasInAValuePlainOrEscaped",
                    L"CN=Cong ty A\\, B, " + kUid + L"MDV:0100, O=Tap doan X, Y, OU=P1, E=a@b.vn, ST=Ha Noi, C=VN",
                    L"enterprise", kWhole, {L"Cong ty A, B", L"Tap doan X, Y", L"P1", L"0100", L"a@b.vn"}, L"Ha Noi",
                    L"VN", std::nullopt, 1, ENTERPRISE},
        ReadingCase{"EqualsWithoutACommaGivesEmpty",
                    L"CN=A=B, " + kUid + L"CMND:1, L=Q1 x=y, ST=HN", L"PERSONAL", kWhole,
                    {L"", L"1", L"", L"", L""}, L"HN", L"", 1, std::nullopt, PERSONAL},
        ReadingCase{"CmndWinsOverAnEarlierHc",
                    L"CN=A, " + kUid + L"HC:B123, " + kUid + L"CMND:0123 4, ST=HN, C=VN", L"PERSONAL", kWhole,
                    {L"A", L"01234"}, L"HN", L"VN", 1, std::nullopt, PERSONAL},
        ReadingCase{"LowerCasePrefixIsNotAKind",
                    L"CN=A, " + kUid + L"cmnd:1, ST=HN, C=VN", L"PERSONAL", kWhole, {L"A"}, L"HN", L"VN",
                    std::nullopt, std::nullopt, PERSONAL},
        ReadingCase{"MstReplacesThePersonNumberForPersonal",
                    L"CN=A, " + kUid + L"CMND:1, " + kUid + L"MST:99 9, ST=HN, C=VN", L"PERSONAL", kWhole,
                    {L"A", L"999"}, L"HN", L"VN", 4, std::nullopt, PERSONAL},
        ReadingCase{"MstReplacesTheOrganisationNumberForEnterprise",
                    L"CN=A, " + kUid + L"MDV:1, O=B, " + kUid + L"MST:999, ST=HN, C=VN", L"ENTERPRISE", kWhole,
                    {L"A", L"B", L"", L"999"}, L"HN", L"VN", std::nullopt, 4, ENTERPRISE},
        ReadingCase{"BhxhIsTheOrganisationsForStaff",
                    L"CN=A, " + kUid + L"CMND:1, O=B, " + kUid + L"BHXH:777, ST=HN, C=VN", L"STAFF", kWhole,
                    {L"A", L"1", L"", L"", L"", L"", L"", L"B", L"777"}, L"HN", L"VN", 1, 5, STAFF},
        ReadingCase{"EmptyMstSelectsTheKindButKeepsTheNumber",
                    L"CN=A, " + kUid + L"CMND:123, " + kUid + L"MST:, ST=HN, C=VN", L"PERSONAL", kWhole,
                    {L"A", L"123"}, L"HN", L"VN", 4, std::nullopt, PERSONAL},
        ReadingCase{"ProvinceWithoutTitle",
                    L"CN=A, " + kUid + L"CMND:1, O=B, " + kUid + L"MDV:2, E=e@x.vn, ST=HN, C=VN", L"STAFF", kWhole,
                    {L"A", L"1", L"e@x.vn", L"", L"", L"", L"", L"B", L"2"}, L"HN", L"VN", 1, 1, STAFF},
        ReadingCase{"ProvinceAndTitle",
                    L"CN=A, " + kUid + L"CMND:1, O=B, OU=C, " + kUid + L"MDV:2, T=Truong phong, L=Q1, ST=HN, C=VN",
                    L"STAFF", kWhole, {L"A", L"1", L"", L"", L"Q1", L"Truong phong", L"C", L"B", L"2"}, L"HN", L"VN",
                    1, 1, STAFF},
        ReadingCase{"UnknownCertTypeReadsAsEnterprise",
                    L"CN=A, " + kUid + L"MNS:5, O=B, ST=HN, C=VN", L"RETAIL", kWhole, {L"A", L"B", L"", L"5"}, L"HN",
                    L"VN", std::nullopt, 2, ENTERPRISE},
        ReadingCase{"EnclosingQuotesGoOneSidedStay",
                    L"CN=\"A, B\", " + kUid + L"CMND:1, E=\"x@y.vn, L=Q1\", ST=\"HN\", C=VN", L"PERSONAL", kWhole,
                    {L"A, B", L"1", L"\"x@y.vn", L"", L"Q1\""}, L"HN", L"VN", 1, std::nullopt, PERSONAL},
        ReadingCase{"NoCountryGivesEmpty", L"CN=A, " + kUid + L"CMND:1, ST=HN", L"PERSONAL", kWhole, {L"A", L"1"}, L"HN",
                    L"", 1, std::nullopt, PERSONAL},
        ReadingCase{"ReissueKeepsTheBackslashOfANumber",
                    L"CN=A\\, B, " + kUid + L"CMND:12\\,34, ST=HN, C=VN", L"PERSONAL", kPerValue,
                    {L"A, B", L"12\\"}, L"HN", L"VN", 1, std::nullopt, PERSONAL},
        ReadingCase{"RegistrationUnescapesTheNumberFirst",
                    L"CN=A\\, B, " + kUid + L"CMND:12\\,34, ST=HN, C=VN", L"PERSONAL", kWhole, {L"A, B", L"12"}, L"HN",
                    L"VN", 1, std::nullopt, PERSONAL}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
