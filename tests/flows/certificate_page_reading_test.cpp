// A token certificate as the document-download and deletion pages read it: the customer type from
// the service's record or the numbers, the ten rows with their kind labels and the request values,
// from certificates made here with the subjects the service issues.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "flows/request_info.h"
#include "platform/cert_context.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"

namespace {

// The subject attribute under which every identity number is written as a prefix and its digits,
// such as "CMND:012 345 678"; one subject can carry it several times, once per number.
constexpr const char* kUid = "UID";

// One row as its label key and value; the defaulted == compares both, and PrintTo lets gtest print
// a failing row as readable UTF-8 text.
struct Row {
  std::wstring key;
  std::wstring value;
  bool operator==(const Row&) const = default;
  friend void PrintTo(const Row& row, std::ostream* os) { *os << WideToUtf8(row.key) << " " << WideToUtf8(row.value); }
};
using Rows = std::vector<Row>;

// Keeps only each row's label key and value, in the reading's own order, so a whole page can be
// checked against one Rows literal; whether a row is hidden is not part of it.
Rows Shown(const CertificatePageReading& reading) {
  Rows rows;
  for (const ShownRow& row : reading.rows) rows.push_back({std::wstring(row.labelKey), row.value});
  return rows;
}

class CertificatePageReadingTest : public ::testing::Test {
 protected:
  // Issues a certificate with this subject from the test CA under the one shared key, then reads
  // its facts back from the DER encoding, the way a certificate found on a token is read.
  CertificateFacts Read(const testpki::NameEntries& subject) {
    const ossl::X509Ptr certificate = ca.Issue(key.get(), subject);
    return ReadCertificateFacts(*CertContext::FromEncoded(testpki::ToDer(certificate.get())));
  }

  // The service's record of the certificate, with the type text given (none: no record at all).
  static std::vector<ws::CertificateInfo> RecordOf(const CertificateFacts& facts, std::optional<std::wstring> certType) {
    // No type text means the service holds no record at all, which differs from a record whose
    // type text is empty, as in the case "a record without a type".
    if (!certType) return {};
    ws::CertificateInfo record;
    // The record carries the thumbprint in lower case, so the cases that expect the record's type
    // show that the reading matches thumbprints without regard to case.
    record.thumbprint = Utf8ToWide(facts.thumbprint);
    for (wchar_t& c : *record.thumbprint) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    record.certType = std::move(certType);
    return {record};
  }

  testpki::TestCa ca{"ZEL Reading CA", 1024};
  ossl::PKey key = testpki::MakeRsaKey(1024);
};

// What the rows show of a subject: the customer type, the identity row and its label.
TEST_F(CertificatePageReadingTest, TypeAndIdentityRowsFollowTheRecordAndThePrefixes) {
  struct Case {
    const char* name;
    testpki::NameEntries subject;
    std::optional<std::wstring> certType;  // the service's record; none: no record
    CustomerType type;
    int identityRow;  // 0-based row of the identity number that the case is about
    Row identity;
    std::wstring personId;
    std::wstring orgId;
  };
  // Worked example: MNS:77 beside MST:0101 read as PERSONAL puts 0101 in the identity row and
  // personId and 77 in orgId; read as ENTERPRISE, the same subject leaves personId empty and puts
  // 0101 in orgId. A type text the reading does not know, or an empty one, reads as ENTERPRISE.
  const Case cases[] = {
      {"blanks inside the card number", {{"CN", "An"}, {kUid, "CMND:012 345 678"}, {"emailAddress", "a@b.vn"}},
       std::nullopt, PERSONAL, 1, {L"330=", L"012345678"}, L"012345678", L""},
      {"the card before a citizen card and a passport",
       {{"CN", "An"}, {kUid, "CCCD:111"}, {kUid, "HC:222"}, {kUid, "CMND:333"}}, std::nullopt, PERSONAL, 1,
       {L"330=", L"333"}, L"333", L""},
      {"the passport when there is no card", {{"CN", "An"}, {kUid, "CCCD:111"}, {kUid, "HC:222"}}, std::nullopt,
       PERSONAL, 1, {L"331=", L"222"}, L"222", L""},
      {"tax number beside MNS read as an enterprise", {{"CN", "Co"}, {kUid, "MNS:77"}, {kUid, "MST:0101"}},
       L"ENTERPRISE", ENTERPRISE, 3, {L"337=", L"0101"}, L"", L"0101"},
      {"tax number beside MNS read as a person", {{"CN", "Co"}, {kUid, "MNS:77"}, {kUid, "MST:0101"}}, L"PERSONAL",
       PERSONAL, 1, {L"337=", L"0101"}, L"0101", L"77"},
      {"no record and only a tax number", {{"CN", "Co"}, {kUid, "MST:0101"}}, std::nullopt, ENTERPRISE, 3,
       {L"337=", L"0101"}, L"", L"0101"},
      {"a record in lower case", {{"CN", "Co"}, {kUid, "MDV:5"}}, L"staff", STAFF, 9, {L"332=", L"5"}, L"", L"5"},
      {"a record of another type text", {{"CN", "An"}, {kUid, "CMND:1"}}, L"GOLD", ENTERPRISE, 3, {L"332=", L""},
       L"1", L""},
      {"a record without a type", {{"CN", "An"}, {kUid, "CMND:1"}}, L"", ENTERPRISE, 3, {L"332=", L""}, L"1", L""},
      {"a tax number directly followed by a comma keeps the card", {{"CN", "An"}, {kUid, "MST:"}, {kUid, "CMND:9"}},
       L"PERSONAL", PERSONAL, 1, {L"337=", L"9"}, L"9", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CertificateFacts facts = Read(c.subject);
    // The customer type comes from the record when one matches, else from the prefixes of the
    // numbers.
    const CertificatePageReading reading = ReadCertificateForPage(facts, RecordOf(facts, c.certType));
    EXPECT_EQ(reading.customerType, c.type);
    EXPECT_EQ(Shown(reading)[c.identityRow], c.identity);
    EXPECT_EQ(reading.requestInfo.personId, c.personId);
    EXPECT_EQ(reading.requestInfo.orgId, c.orgId);
  }
}

// With no record, a card number beside an MDV number reads as STAFF, and all ten rows come out in
// a fixed order: name, card, email, phone, valid from, valid to, title, unit, organisation and the
// MDV number.
TEST_F(CertificatePageReadingTest, BothNumbersWithoutRecordShowAllTenStaffRows) {
  const CertificateFacts facts = Read({{"C", "VN"},
                                       {"ST", "\"Ha Noi\""},
                                       {"L", "Q1"},
                                       {"O", "\"Cong ty\""},
                                       {"OU", "P1"},
                                       {"title", "\"Truong phong\""},
                                       {"CN", "\"An\""},
                                       {kUid, "CMND:0123"},
                                       {kUid, "MDV:77"},
                                       {kUid, "Corporation:0101"},
                                       {"emailAddress", "\"a@b.vn\""},
                                       {"telephoneNumber", "09 03"}});
  const CertificatePageReading reading = ReadCertificateForPage(facts, {});
  EXPECT_EQ(reading.customerType, STAFF);
  // Quotes leave CN, O and ST; E and T keep them.
  EXPECT_EQ(Shown(reading), (Rows{{L"326=", L"An"}, {L"330=", L"0123"}, {L"195=", L"\"a@b.vn\""},
                                   {L"221=", L"0903"}, {L"247=", facts.validFrom}, {L"248=", facts.validTo},
                                   {L"246=", L"\"Truong phong\""}, {L"329=", L"P1"}, {L"328=", L"Cong ty"},
                                   {L"332=", L"77"}}));
  // The request values follow the same quote and blank rules as the rows; they add the Corporation
  // number, the locality, the province with its quotes removed and the country, none of which has
  // a row.
  EXPECT_EQ(reading.requestInfo,
            (CRequestInfo{L"An", L"0123", L"\"a@b.vn\"", L"0903", L"\"Truong phong\"", L"P1", L"Cong ty", L"0101",
                          L"77", L"Q1", L"Ha Noi", L"VN"}));
}

TEST_F(CertificatePageReadingTest, APersonalSubscriberHidesTheLastFourRows) {
  const CertificateFacts facts = Read({{"CN", "An"}, {kUid, "CMND:1"}, {"telephoneNumber", "0901 234"}});
  const CertificatePageReading reading = ReadCertificateForPage(facts, {});
  ASSERT_EQ(reading.customerType, PERSONAL);
  // For a PERSONAL subscriber, rows 0 to 5 stay visible and rows 6 onward (title, unit,
  // organisation and the organisation's number) are hidden.
  for (int row = 0; row < kReadOnlyRowCount; ++row) EXPECT_EQ(reading.rows[row].hidden(), row >= 6) << row;
  // The blank inside the phone number is dropped, so "0901 234" shows as "0901234".
  EXPECT_EQ(reading.rows[3].value, L"0901234");
}

}  // namespace
