// A token certificate read into the subscriber pages' rows, from certificates made with the subjects
// the service issues.
#include <gtest/gtest.h>

#include "flows/certificate_form.h"
#include "flows/request_info.h"
#include "platform/cert_context.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"

namespace {

constexpr const char* kUid = "UID";

class CertificateFormTest : public ::testing::Test {
 protected:
  // Issues a certificate with the given subject from the test CA. It encodes it to DER and parses
  // it back through CertContext before reading its facts.
  CertificateFacts Read(const testpki::NameEntries& subject) {
    const ossl::X509Ptr certificate = ca.Issue(key.get(), subject);
    return ReadCertificateFacts(*CertContext::FromEncoded(testpki::ToDer(certificate.get())));
  }

  testpki::TestCa ca{"ZEL Form CA", 1024};
  ossl::PKey key = testpki::MakeRsaKey(1024);
};

ws::CertificateInfo Record(std::wstring thumbprint, std::optional<std::wstring> certType) {
  ws::CertificateInfo record;
  record.thumbprint = std::move(thumbprint);
  record.certType = std::move(certType);
  return record;
}

// Lowercases ASCII only. This gives the thumbprint as a lowercase service record would carry it.
std::wstring Lower(const std::string& text) {
  std::wstring lower;
  for (char c : text) lower += static_cast<wchar_t>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

TEST_F(CertificateFormTest, TheServiceRecordDecidesTheTypeElseTheNumbers) {
  const CertificateFacts personal = Read({{"CN", "An"}, {kUid, "CMND:0123"}, {kUid, "MST:8001"}});
  const CertificateFacts bare = Read({{"CN", "Co"}});
  const std::wstring mine = Lower(personal.thumbprint);
  struct Case {
    const char* name;
    const CertificateFacts& facts;
    std::vector<ws::CertificateInfo> records;
    CustomerType expected;
  };
  const Case cases[] = {
      {"no record: a person's number without an organisation's", personal, {}, PERSONAL},
      {"no record and no prefix", bare, {}, ENTERPRISE},
      {"a record in lower case with \"staff\"", personal, {Record(mine, L"staff")}, STAFF},
      {"another certificate's record does not count", personal, {Record(L"00", L"STAFF")}, PERSONAL},
      {"a record without thumbprint is skipped", personal,
       {ws::CertificateInfo{}, Record(mine, L"ENTERPRISE")}, ENTERPRISE},
      {"the first matching record decides", personal, {Record(mine, L"STAFF"), Record(mine, L"PERSONAL")}, STAFF},
      {"a matching record without type reads as an enterprise", personal, {Record(mine, std::nullopt)}, ENTERPRISE},
  };
  // A record matches on thumbprint, regardless of case, and records without a thumbprint are
  // skipped. The first match decides, and its type is read regardless of case. A missing type
  // counts as ENTERPRISE. Only without a match do the subject's UID numbers decide.
  for (const Case& c : cases) {
    EXPECT_EQ(CertificateCustomerType(c.facts, c.records), c.expected) << c.name;
  }
}

struct Row {
  std::wstring key;
  std::wstring value;
  // The defaulted == and PrintTo let gtest compare and print whole row lists.
  bool operator==(const Row&) const = default;
  friend void PrintTo(const Row& row, std::ostream* os) { *os << WideToUtf8(row.key) << " " << WideToUtf8(row.value); }
};
using Rows = std::vector<Row>;

// Flattens the read-only rows into key and value pairs for comparison.
std::vector<Row> Shown(const CertificateSubscriber& subscriber) {
  std::vector<Row> rows;
  for (const ShownRow& row : ReadOnlySubscriberRows(subscriber)) rows.push_back({std::wstring(row.labelKey), row.value});
  return rows;
}

// The read-only pages' rows per customer type, with the identity labels by kind.
TEST_F(CertificateFormTest, ReadOnlyRowsFollowTheCustomerType) {
  // Quoted values show which fields lose their enclosing quotes and which keep them.
  const CertificateFacts facts = Read({{"C", "VN"},
                                       {"ST", "HN"},
                                       {"L", "Ba Dinh"},
                                       {"O", "Cong ty"},
                                       {"OU", "P1"},
                                       {"title", "\"Giam doc\""},
                                       {"CN", "\"An\""},
                                       {kUid, "CMND:0123"},
                                       {kUid, "MDV:77"},
                                       {kUid, "MST:8001"},
                                       {"emailAddress", "\"a@b.vn\""},
                                       {"telephoneNumber", "09 03"}});
  const CertificateSubscriber personal = ReadCertificateSubscriber(facts, PERSONAL);
  // A personal subscriber fills six rows. They are the CN without quotes, the MST: number, the
  // e-mail with its quotes, the phone without blanks, and the two validity dates. The remaining
  // rows are empty.
  EXPECT_EQ(Shown(personal), (Rows{{L"326=", L"An"}, {L"337=", L"8001"},
                                           {L"195=", L"\"a@b.vn\""}, {L"221=", L"0903"},
                                           {L"247=", facts.validFrom}, {L"248=", facts.validTo},
                                           {L"", L""}, {L"", L""}, {L"", L""}, {L"", L""}}));
  // The contact name is the CN for a person and the O for an enterprise.
  EXPECT_EQ(ContactName(personal), L"An");

  const CertificateSubscriber enterprise = ReadCertificateSubscriber(facts, ENTERPRISE);
  // An enterprise adds the O and OU rows and fills eight rows.
  EXPECT_EQ(Shown(enterprise), (Rows{{L"327=", L"An"}, {L"328=", L"Cong ty"}, {L"329=", L"P1"},
                                             {L"337=", L"8001"}, {L"195=", L"\"a@b.vn\""},
                                             {L"221=", L"0903"}, {L"247=", facts.validFrom},
                                             {L"248=", facts.validTo}, {L"", L""}, {L"", L""}}));
  EXPECT_EQ(ContactName(enterprise), L"Cong ty");

  // A STAFF subscriber's tax number is the organisation's; the card keeps its own label.
  const CertificateSubscriber staff = ReadCertificateSubscriber(facts, STAFF);
  // STAFF fills all ten rows. They include the CMND: number under "330=", the title without
  // quotes, and OU, O and the MST: number after the dates.
  EXPECT_EQ(Shown(staff), (Rows{{L"326=", L"An"}, {L"330=", L"0123"}, {L"195=", L"\"a@b.vn\""},
                                        {L"221=", L"0903"}, {L"247=", facts.validFrom},
                                        {L"248=", facts.validTo}, {L"246=", L"Giam doc"},
                                        {L"329=", L"P1"}, {L"328=", L"Cong ty"}, {L"337=", L"8001"}}));
  // Editable rows follow their own order and include L, which no read-only row shows. Quotes and
  // blanks are handled as in the read-only rows.
  EXPECT_EQ(EditableSubscriberRows(staff),
            (std::array<std::wstring, kSubscriberRowCount>{L"An", L"0123", L"\"a@b.vn\"", L"0903", L"Ba Dinh",
                                                          L"Giam doc", L"P1", L"Cong ty", L"8001"}));
}

TEST_F(CertificateFormTest, EditableRowsOfAnEnterpriseWithoutPrefixAreEmptyWhereTheNumberStands) {
  const CertificateFacts facts = Read({{"O", "Co"}, {"CN", "Co"}});
  // With no UID at all, the type falls to ENTERPRISE and the organisation number kind to
  // ORG_ID_MDV. The row label for that kind is "332=". The editable rows keep only the CN and O
  // values and leave the rest empty.
  const CertificateSubscriber subscriber = ReadCertificateSubscriber(facts, CertificateCustomerType(facts, {}));
  ASSERT_EQ(subscriber.customerType, ENTERPRISE);
  EXPECT_EQ(subscriber.organisation.kind, ORG_ID_MDV);
  EXPECT_EQ(ReadOnlySubscriberRows(subscriber)[3].labelKey, L"332=");
  EXPECT_EQ(EditableSubscriberRows(subscriber),
            (std::array<std::wstring, kSubscriberRowCount>{L"Co", L"Co", L"", L"", L"", L"", L"", L"", L""}));
}

TEST_F(CertificateFormTest, TheRequestRecordHoldsTheTwelveValuesForTheType) {
  const CertificateFacts facts = Read({{"C", "VN"},
                                       {"ST", "HN"},
                                       {"L", "Q1"},
                                       {"O", "Co"},
                                       {"OU", "P1"},
                                       {"title", "T1"},
                                       {"CN", "An"},
                                       {kUid, "CMND:0123"},
                                       {kUid, "Corporation:0101"},
                                       {"emailAddress", "a@b.vn"},
                                       {kUid, "MST:8001"},
                                       {"telephoneNumber", "09 03"}});
  // For STAFF all twelve fields are filled. The CMND:, Corporation: and MST: numbers each take
  // their own place, and the phone loses its blank.
  EXPECT_EQ(RequestInfoFromCertificate(facts, STAFF),
            (CRequestInfo{L"An", L"0123", L"a@b.vn", L"0903", L"T1", L"P1", L"Co", L"0101", L"8001", L"Q1", L"HN",
                          L"VN"}));
  // For PERSONAL, the MST: number becomes personId and no organisation number is kept.
  EXPECT_EQ(RequestInfoFromCertificate(facts, PERSONAL).personId, L"8001");
  EXPECT_EQ(RequestInfoFromCertificate(facts, PERSONAL).orgId, L"");

  // The title loses its enclosing quotes like the other names; E keeps them.
  const CRequestInfo quoted = RequestInfoFromCertificate(
      Read({{"title", "\"Giam doc\""}, {"CN", "\"An\""}, {"emailAddress", "\"a@b.vn\""}}), PERSONAL);
  EXPECT_EQ(quoted.t, L"Giam doc");
  EXPECT_EQ(quoted.cn, L"An");
  EXPECT_EQ(quoted.e, L"\"a@b.vn\"");
}

}  // namespace
