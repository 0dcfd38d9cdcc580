// The subjects of the change, prepared-renewal, renewal and compensation requests: the prepared
// subject read back into its page's values and rows, and each worker's service subject.
#include <gtest/gtest.h>

#include "flows/certificate_subject.h"
#include "flows/subject_text.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"

namespace {

// Key text before each number in a service subject.
const std::wstring kUid = L"0.9.2342.19200300.100.1.1=";

// values has kPreparedValueCount entries, and the cases put the province in the last one, index 9.
// rowLabels lists only the rows that prepared.rows lists, in order.
struct PreparedCase {
  const char* name;
  std::wstring subject;
  std::wstring certType;
  std::array<std::wstring, kPreparedValueCount> values;
  std::wstring country;
  int personIdType;
  int orgIdType;
  std::vector<std::pair<std::wstring, bool>> rowLabels;  // key, required
};

// From these cases: rows are listed only for values that were read, plus the province row. An
// empty organisation number lists no row, and the province is required for staff but not
// otherwise. When no prefix is read, the kinds default to PERSON_ID_CMND and ORG_ID_MDV, and an
// unknown type such as OTHER is read with the enterprise rows.
TEST(PreparedSubjectTest, ReadsValuesKindsAndListedRows) {
  const PreparedCase cases[] = {
      {"personal: CMND counts before HC wherever each stands, MST replaces the number",
       L"CN=An, " + kUid + L"HC:B1, " + kUid + L"CMND:0 12, telephoneNumber=09 03, ST=HN, C=VN", L"PERSONAL",
       {L"An", L"012", L"", L"0903", L"", L"", L"", L"", L"", L"HN"}, L"VN", PERSON_ID_CMND, ORG_ID_MDV,
       {{L"326=", true}, {L"330=", true}, {L"221=", false}, {L"235=", false}}},
      {"personal: an empty MST keeps the card's number and sets the kind",
       L"CN=An, " + kUid + L"CMND:0123, " + kUid + L"MST:, ST=HN, C=VN", L"personal",
       {L"An", L"0123", L"", L"", L"", L"", L"", L"", L"", L"HN"}, L"VN", PERSON_ID_MST, ORG_ID_MDV,
       {{L"326=", true}, {L"337=", true}, {L"235=", false}}},
      {"enterprise: an escaped comma reads back whole, no C leaves the country empty",
       L"CN=Co, " + kUid + L"MST:0101, O=A\\, B, OU=P1, ST=HN", L"ENTERPRISE",
       {L"Co", L"A, B", L"P1", L"0101", L"", L"", L"", L"", L"", L"HN"}, L"", PERSON_ID_CMND, ORG_ID_MST,
       {{L"327=", true}, {L"328=", true}, {L"329=", false}, {L"337=", true}, {L"235=", false}}},
      {"a value holding \"=\" is cut at the last comma before it, or empty",
       L"CN=a=b, " + kUid + L"MNS:5, O=X, L=Q1, y=z, ST=HN, C=VN", L"OTHER",
       {L"", L"X", L"", L"5", L"", L"", L"Q1", L"", L"", L"HN"}, L"VN", PERSON_ID_CMND, ORG_ID_MNS,
       {{L"328=", true}, {L"333=", true}, {L"234=", false}, {L"235=", false}}},
      {"staff: T read after ST, an empty organisation number lists no row, the province is required",
       L"CN=An, " + kUid + L"CCCD:9, O=Co, " + kUid + L"MDV:, ST=HN, T=GD, C=VN", L"STAFF",
       {L"An", L"9", L"", L"", L"", L"GD", L"", L"Co", L"", L"HN"}, L"VN", PERSON_ID_CCCD, ORG_ID_MDV,
       {{L"326=", true}, {L"334=", true}, {L"246=", false}, {L"328=", true}, {L"235=", true}}},
      {"staff: ST alone gives no T, a BHXH number is the organisation's",
       L"CN=An, " + kUid + L"CMND:1, " + kUid + L"BHXH:66, ST=HN", L"STAFF",
       {L"An", L"1", L"", L"", L"", L"", L"", L"", L"66", L"HN"}, L"", PERSON_ID_CMND, ORG_ID_BHXH,
       {{L"326=", true}, {L"330=", true}, {L"338=", true}, {L"235=", true}}},
  };
  // The cases are a plain array rather than parameterised, so every expectation carries c.name to
  // show which one failed.
  for (const PreparedCase& c : cases) {
    const PreparedSubject prepared = ReadPreparedSubject(c.subject, c.certType);
    EXPECT_EQ(prepared.values, c.values) << c.name;
    EXPECT_EQ(prepared.country, c.country) << c.name;
    EXPECT_EQ(prepared.personIdType, c.personIdType) << c.name;
    EXPECT_EQ(prepared.orgIdType, c.orgIdType) << c.name;
    std::vector<std::pair<std::wstring, bool>> labels;
    // Only each listed row's key and required flag are compared.
    for (const ListedRow& row : prepared.rows) labels.emplace_back(std::wstring(row.label.key), row.label.required);
    EXPECT_EQ(labels, c.rowLabels) << c.name;
  }
}

// Commas in several values and an HC person with an MST organisation must survive
// ToServiceSubject, ReadPreparedSubject and FormFromPrepared unchanged. Country was not set and
// comes back as the default "VN".
TEST(PreparedSubjectTest, ReadingTheServiceSubjectGivesTheValuesItWasBuiltFrom) {
  SubscriberForm form;
  form.customerType = STAFF;
  form.rows = {L"An, B", L"012", L"a@b.vn", L"0903", L"Q1", L"GD", L"P, 1", L"Co, Ltd", L"0101"};
  form.province = L"Ha Noi";
  form.personIdType = PERSON_ID_HC;
  form.orgIdType = ORG_ID_MST;
  const PreparedSubject prepared = ReadPreparedSubject(ToServiceSubject(SubjectFieldsFromForm(form)), L"STAFF");
  const SubscriberForm read = FormFromPrepared(prepared);
  EXPECT_EQ(read.rows, form.rows);
  EXPECT_EQ(read.province, form.province);
  EXPECT_EQ(read.country, L"VN");
  EXPECT_EQ(read.personIdType, form.personIdType);
  EXPECT_EQ(read.orgIdType, form.orgIdType);
}

// Fields with the kinds fixed to CMND and MST and the province to HN, so that only the rows vary.
SubjectFields Fields(int customerType, std::array<std::wstring, kSubscriberRowCount> rows) {
  SubscriberForm form;
  form.customerType = customerType;
  form.rows = std::move(rows);
  form.province = L"HN";
  form.personIdType = PERSON_ID_CMND;
  form.orgIdType = ORG_ID_MST;
  return SubjectFieldsFromForm(form);
}

// The prepared renewal keeps every value's quotes: commas inside are escaped, quotes doubled.
TEST(PreparedServiceSubjectTest, QuotedValuesWithTheirCommasEscaped) {
  // Every value is quoted except C. A comma inside the quotes is still escaped and a quote is
  // doubled, and empty rows are left out.
  EXPECT_EQ(WideToUtf8(ToQuotedServiceSubject(Fields(ENTERPRISE, {L"Co, Ltd", L"A, B", L"", L"0101", L"", L"024"}))),
            "CN=\"Co\\, Ltd\", 0.9.2342.19200300.100.1.1=\"MST:0101\", O=\"A\\, B\", telephoneNumber=\"024\", "
            "ST=\"HN\", C=VN");
  EXPECT_EQ(WideToUtf8(ToQuotedServiceSubject(Fields(PERSONAL, {L"An \"B\"", L"1"}))),
            "CN=\"An \"\"B\"\"\", 0.9.2342.19200300.100.1.1=\"CMND:1\", ST=\"HN\", C=VN");
}

class CertificateServiceSubjectTest : public ::testing::Test {
 protected:
  // Builds an owned X509_NAME from entries given in encoded order.
  static ossl::X509NamePtr Name(const testpki::NameEntries& entries) { return testpki::MakeName(entries); }
};

struct CertificateSubjectCase {
  const char* name;
  testpki::NameEntries entries;  // encoded order: the subject text starts with the last
  std::string renewal;
  std::string compensation;
};

// The renewal text writes the UID key as the dotted number, and the compensation text writes it
// with an "OID." prefix. The compensation text quotes only values that hold a comma, a quote or
// "=", and doubles quotes inside them, while renewal escapes commas and leaves quotes single. The
// last case has no CN and shows each value escaped on its own, even where one value's text appears
// inside another.
TEST_F(CertificateServiceSubjectTest, EachWorkerWritesTheCertificatesAttributes) {
  const CertificateSubjectCase cases[] = {
      {"plain values: the keys renamed only",
       {{"C", "VN"}, {"ST", "HN"}, {"telephoneNumber", "0903"}, {"UID", "CMND:1"}, {"CN", "An"}},
       "CN=An, 0.9.2342.19200300.100.1.1=CMND:1, telephoneNumber=0903, ST=HN, C=VN",
       "CN=An, OID.0.9.2342.19200300.100.1.1=CMND:1, telephoneNumber=0903, ST=HN, C=VN"},
      {"a comma in O and in an enterprise's CN",
       {{"C", "VN"}, {"ST", "HN"}, {"O", "A, B"}, {"UID", "MST:0101"}, {"CN", "Co, Ltd"}},
       "CN=Co\\, Ltd, 0.9.2342.19200300.100.1.1=MST:0101, O=A\\, B, ST=HN, C=VN",
       "CN=\"Co\\, Ltd\", OID.0.9.2342.19200300.100.1.1=MST:0101, O=\"A\\, B\", ST=HN, C=VN"},
      {"a quote in CN; a value's own S= stays",
       {{"C", "VN"}, {"ST", "S=HN"}, {"CN", "An \"B\""}},
       "CN=An \"B\", ST=S=HN, C=VN",
       "CN=\"An \"\"B\"\"\", ST=\"S=HN\", C=VN"},
      {"a field's text inside another value is not escaped there",
       {{"C", "VN"}, {"ST", "A, B"}, {"O", "X A, B"}, {"L", "A, B, C"}},
       "L=A\\, B\\, C, O=X A\\, B, ST=A\\, B, C=VN",
       "L=\"A\\, B\\, C\", O=\"X A\\, B\", ST=\"A\\, B\", C=VN"},
  };
  for (const CertificateSubjectCase& c : cases) {
    const ossl::X509NamePtr name = Name(c.entries);
    EXPECT_EQ(WideToUtf8(RenewalServiceSubject(name.get())), c.renewal) << c.name;
    EXPECT_EQ(WideToUtf8(CompensationServiceSubject(name.get())), c.compensation) << c.name;
  }
}

TEST_F(CertificateServiceSubjectTest, TheRenewalSubjectReadsBackToTheCertificatesValues) {
  // Two UID entries: CMND:012, encoded later, comes first in the text and reads as the person
  // number, while MST:0101 reads as the organisation number. No phone is given, so row 3 reads
  // back empty.
  const ossl::X509NamePtr name = Name({{"C", "VN"},
                                       {"ST", "Ha Noi"},
                                       {"L", "Q1, HN"},
                                       {"emailAddress", "a@b.vn"},
                                       {"title", "GD"},
                                       {"UID", "MST:0101"},
                                       {"OU", "P, 1"},
                                       {"O", "Co, Ltd"},
                                       {"UID", "CMND:012"},
                                       {"CN", "An, B"}});
  const SubjectReading reading = ReadServiceSubject(RenewalServiceSubject(name.get()), L"STAFF");
  EXPECT_EQ(reading.rows, (std::array<std::wstring, kSubscriberRowCount>{L"An, B", L"012", L"a@b.vn", L"", L"Q1, HN",
                                                                          L"GD", L"P, 1", L"Co, Ltd", L"0101"}));
  EXPECT_EQ(reading.province, L"Ha Noi");
  EXPECT_EQ(reading.country, L"VN");
}

}  // namespace
