/*
 * Tests BuildSubjectDn, which rewrites a subscriber's subject text into the DN text the program
 * uses. It quotes values, doubles inner quotes, writes UID as its dotted OID, renames
 * telephoneNumber to Phone, orders attributes by the subject's shape and returns an empty string
 * when the country is missing or not two letters. The parameterised suite checks whole texts, the
 * injection test parses a built DN with TextToName, and the last test covers the quote helpers.
 * Each test holds a TestEnvironment for its settings.
 */
#include <gtest/gtest.h>

#include "platform/name_text.h"
#include "platform/text_convert.h"
#include "tests/support/test_settings.h"
#include "token/subject_dn.h"

namespace {

struct DnCase {
  const char* name;
  std::wstring subject;
  std::wstring expected;
  // gtest prints each case by its name rather than by its bytes.
  friend void PrintTo(const DnCase& c, std::ostream* os) { *os << c.name; }
};

class BuildSubjectDnTest : public ::testing::TestWithParam<DnCase> {
 protected:
  testing_support::TestEnvironment env;
};

TEST_P(BuildSubjectDnTest, GivesTheShapesText) {
  EXPECT_EQ(WideToUtf8(BuildSubjectDn(GetParam().subject)), WideToUtf8(GetParam().expected));
}

// In these cases, "CMND: 0123 456 789" loses every blank but "Corporation: X Y " only the blank
// after the colon and the trailing one. An escaped comma in O becomes a plain comma inside quotes,
// and UID values move next to CN or O. An unknown UID prefix such as XYZ drops O and the second
// UID and leaves a person's shape, and C stays unquoted.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BuildSubjectDnTest,
    ::testing::Values(
        DnCase{"Person",
               L"CN=Nguyễn Văn A, OID.0.9.2342.19200300.100.1.1=CMND: 0123 456 789, L=Cầu Giấy, ST=Hà Nội, C=VN",
               L"CN=\"Nguyễn Văn A\", 0.9.2342.19200300.100.1.1=\"CMND:0123456789\", L=\"Cầu Giấy\", "
               L"ST=\"Hà Nội\", C=VN"},
        DnCase{"Organisation",
               L"CN=Công ty A, O=Công ty A\\, Chi nhánh 1, OU=Kế toán, UID=MDV:0101, UID=Corporation: X Y , "
               L"E=a@b.vn, telephoneNumber=09 12, ST=Hà Nội, C=VN",
               L"CN=\"Công ty A\", 0.9.2342.19200300.100.1.1=\"MDV:0101\", O=\"Công ty A, Chi nhánh 1\", "
               L"OU=\"Kế toán\", 0.9.2342.19200300.100.1.1=\"Corporation:X Y\", Phone=\"0912\", E=\"a@b.vn\", "
               L"ST=\"Hà Nội\", C=VN"},
        DnCase{"PersonInOrganisation",
               L"CN=B, UID=CCCD:001, O=Cty, UID=MNS:02, T=Giám đốc, ST=HN, C=VN",
               L"CN=\"B\", 0.9.2342.19200300.100.1.1=\"CCCD:001\", O=\"Cty\", 0.9.2342.19200300.100.1.1=\"MNS:02\", "
               L"T=\"Giám đốc\", ST=\"HN\", C=VN"},
        DnCase{"UnknownOrganisationPrefixIsAPerson",
               L"CN=B, UID=HC:77, O=Cty, UID=XYZ:02, ST=HN, C=VN",
               L"CN=\"B\", 0.9.2342.19200300.100.1.1=\"HC:77\", ST=\"HN\", C=VN"},
        DnCase{"StWithoutTitleGivesNoTitle",
               L"CN=B, UID=CCCD:1, O=Cty, UID=QĐ:9, ST=HN, C=VN",
               L"CN=\"B\", 0.9.2342.19200300.100.1.1=\"CCCD:1\", O=\"Cty\", 0.9.2342.19200300.100.1.1=\"QĐ:9\", "
               L"ST=\"HN\", C=VN"},
        DnCase{"QuotesAreDoubledInEveryValue",
               L"CN=A \"B\", UID=CMND:1\"2, E=x\"@y.vn, telephoneNumber=1\"2, ST=HN, C=VN",
               L"CN=\"A \"\"B\"\"\", 0.9.2342.19200300.100.1.1=\"CMND:1\"\"2\", Phone=\"1\"\"2\", E=\"x\"\"@y.vn\", "
               L"ST=\"HN\", C=VN"},
        DnCase{"CountryMustBeTwoLetters", L"CN=A, UID=CMND:1, ST=HN, C=VN+CN=evil", L""},
        DnCase{"MissingCountryIsRefused", L"CN=A, UID=CMND:1, ST=HN", L""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildSubjectDnInjectionTest, SubscriberTextCannotAddNameParts) {
  testing_support::TestEnvironment env;
  // A quote in E and a comma in O would end the value early if they were written as they stand.
  const std::wstring dn =
      BuildSubjectDn(L"CN=A, UID=CMND:1, E=a@b.vn\", CN=\"evil, O=X\\, CN=evil2, ST=HN, C=VN");
  ASSERT_FALSE(dn.empty());
  const auto name = TextToName(dn, true);
  ASSERT_TRUE(name);
  int commonNames = 0;
  // X509_NAME_get_index_by_NID searches after position i, so starting at -1 and feeding back each
  // index counts every CN.
  for (int i = -1; (i = X509_NAME_get_index_by_NID(name.get(), NID_commonName, i)) >= 0;) ++commonNames;
  EXPECT_EQ(commonNames, 1) << WideToUtf8(dn);
}

// DoubleQuoteChars doubles each quote. StripEnclosingQuotes removes a pair only when one quote
// opens and one closes the whole text: inner quotes, two quoted parts or a lone quote are kept.
TEST(QuoteHelpersTest, DoubleAndStrip) {
  EXPECT_EQ(DoubleQuoteChars(L"a\"b\"\"c"), L"a\"\"b\"\"\"\"c");
  EXPECT_EQ(StripEnclosingQuotes(L"\"Công ty A, B\""), L"Công ty A, B");
  EXPECT_EQ(StripEnclosingQuotes(L"a \"b\" c"), L"a \"b\" c");
  EXPECT_EQ(StripEnclosingQuotes(L"\"a\" \"b\""), L"\"a\" \"b\"");
  EXPECT_EQ(StripEnclosingQuotes(L"\""), L"\"");
}

}  // namespace
