// The facts of a certificate as the pages show them, read without a display from certificates made
// here with the subjects the service issues.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/cert_context.h"
#include "testbed/pki/test_pki.h"
#include "tests/support/temp_dir.h"
#include "token/certificate_facts.h"

namespace {

constexpr const char* kUid = "UID";

class CertificateFactsTest : public ::testing::Test {
 protected:
  // Issues a certificate for the fixture key with the given subject and hex serial ("01" unless
  // one is passed), and wraps its DER in a context.
  CertContextPtr Make(const testpki::NameEntries& subject, const std::string& serialHex = "01") {
    testpki::CertificateOptions options;
    options.serialHex = serialHex;
    const ossl::X509Ptr certificate = ca.Issue(key.get(), subject, options);
    return CertContext::FromEncoded(testpki::ToDer(certificate.get()));
  }
  CertificateFacts Read(const testpki::NameEntries& subject) { return ReadCertificateFacts(*Make(subject)); }

  testpki::TestCa ca{"ZEL Facts CA", 1024};
  ossl::PKey key = testpki::MakeRsaKey(1024);
};

// One table row: a subject, the customer type to read it under, and the number and label key
// expected for the person and for the organisation.
struct IdentityCase {
  const char* name;
  testpki::NameEntries subject;
  CustomerType customerType;
  std::wstring person;  // value, label key
  const wchar_t* personLabel;
  std::wstring organisation;
  const wchar_t* organisationLabel;
};

TEST_F(CertificateFactsTest, IdentityNumbersFollowThePrefixesAndTheCustomerType) {
  const IdentityCase cases[] = {
      {"personal with an identity card and a tax number: the tax number",
       {{"CN", "An"}, {kUid, "CMND:012345678"}, {kUid, "MST:0101"}}, PERSONAL, L"0101", L"337=", L"", L"332="},
      {"personal with an identity card only",
       {{"CN", "An"}, {kUid, "CMND:012345678"}}, PERSONAL, L"012345678", L"330=", L"", L"332="},
      {"staff: the card is the person's, the tax number the organisation's",
       {{"CN", "An"}, {kUid, "CMND:012345678"}, {kUid, "MST:0101"}}, STAFF, L"012345678", L"330=", L"0101", L"337="},
      {"blanks inside a number are dropped",
       {{"CN", "An"}, {kUid, "CMND: 0123 456"}}, PERSONAL, L"0123456", L"330=", L"", L"332="},
      {"a prefix directly followed by a comma gives no number",
       {{kUid, "CMND:"}, {"CN", "An"}}, PERSONAL, L"", L"330=", L"", L"332="},
      {"without a comma after it the number runs to the end",
       {{kUid, "CCCD:999"}, {"CN", "An"}}, PERSONAL, L"999", L"334=", L"", L"332="},
      {"an empty tax number keeps the organisation's number and takes its kind",
       {{"CN", "Co"}, {kUid, "MNS:77"}, {kUid, "MST:"}}, ENTERPRISE, L"", L"330=", L"77", L"337="},
      {"a passport beside a card: the card counts",
       {{"CN", "An"}, {kUid, "HC:B1"}, {kUid, "CMND:C1"}}, PERSONAL, L"C1", L"330=", L"", L"332="},
      {"an insurance number without a tax number",
       {{"CN", "Co"}, {kUid, "MDV:5"}, {kUid, "BHXH:66"}}, ENTERPRISE, L"", L"330=", L"66", L"338="},
      {"an unknown customer type reads as an enterprise",
       {{"CN", "Co"}, {kUid, "QĐ:12"}}, CustomerTypeFromText(L"GOVERNMENT"), L"", L"330=", L"12", L"335="},
      {"an empty customer type reads as an enterprise",
       {{"CN", "Co"}, {kUid, "MNS:1"}, {kUid, "MST:42"}}, CustomerTypeFromText(L""), L"", L"330=", L"42", L"337="},
  };
  // Example: the staff row gives the card number 012345678 to the person and the tax number 0101
  // to the organisation. The first row reads the same subject as personal and gives 0101 to the
  // person instead. The row name in each message shows which row failed.
  for (const IdentityCase& c : cases) {
    const CertificateFacts facts = Read(c.subject);
    const IdentityNumber person = facts.PersonFor(c.customerType);
    const IdentityNumber organisation = facts.OrganisationFor(c.customerType);
    EXPECT_EQ(person.value, c.person) << c.name;
    EXPECT_STREQ(PersonIdLabelKey(person.kind), c.personLabel) << c.name;
    EXPECT_EQ(organisation.value, c.organisation) << c.name;
    EXPECT_STREQ(OrgIdLabelKey(organisation.kind), c.organisationLabel) << c.name;
  }
}

// A tax number alone suggests an enterprise and a card alone a person. A card together with an MDV
// number suggests staff.
TEST_F(CertificateFactsTest, TheNumbersSuggestTheCustomerType) {
  EXPECT_EQ(Read({{"CN", "Co"}, {kUid, "MST:1"}}).InferredCustomerType(), ENTERPRISE);
  EXPECT_EQ(Read({{"CN", "An"}, {kUid, "CMND:1"}}).InferredCustomerType(), PERSONAL);
  EXPECT_EQ(Read({{"CN", "An"}, {kUid, "CMND:1"}, {kUid, "MDV:2"}}).InferredCustomerType(), STAFF);
}

// Quotes around the whole value are dropped for CN and O, while title keeps them. The phone number
// loses its inner blanks, so "0901 234 567" becomes "0901234567".
TEST_F(CertificateFactsTest, SubjectAttributesLoseEnclosingQuotesAndThePhoneItsBlanks) {
  const CertificateFacts facts = Read({{"C", "VN"},
                                       {"ST", "Hà Nội"},
                                       {"L", "Cầu Giấy"},
                                       {"O", "\"ZEL\""},
                                       {"OU", "IT"},
                                       {"title", "\"Dev\""},
                                       {"telephoneNumber", "0901 234 567"},
                                       {"emailAddress", "an@zel.vn"},
                                       {"CN", "\"Nguyễn Văn An\""}});
  EXPECT_EQ(facts.subject.cn, L"Nguyễn Văn An");
  EXPECT_EQ(facts.subject.o, L"ZEL");
  EXPECT_EQ(facts.subject.ou, L"IT");
  EXPECT_EQ(facts.subject.l, L"Cầu Giấy");
  EXPECT_EQ(facts.subject.st, L"Hà Nội");
  EXPECT_EQ(facts.subject.t, L"\"Dev\"");
  EXPECT_EQ(facts.subject.e, L"an@zel.vn");
  EXPECT_EQ(facts.subject.c, L"VN");
  EXPECT_EQ(facts.subject.telephoneNumber, L"0901234567");
}

// The corporation value is whatever follows "Corporation:" in OU, with a leading blank dropped.
// Where it contains '=', or there is no such OU at all, the value comes back empty.
TEST_F(CertificateFactsTest, TheCorporationValueEndsBeforeTheNextAttribute) {
  EXPECT_EQ(Read({{"CN", "Co"}, {"OU", "Corporation: X1"}}).corporationId, L"X1");
  EXPECT_EQ(Read({{"OU", "Corporation:X2"}, {"CN", "Co"}}).corporationId, L"X2");
  EXPECT_EQ(Read({{"CN", "Co"}, {"OU", "Corporation:X3=Y"}}).corporationId, L"");
  EXPECT_EQ(Read({{"CN", "Co"}}).corporationId, L"");
}

// 0x9A has its high bit set, so the serial gains a leading 00. It is lowercase in serial and
// uppercase from SerialUpper, and the thumbprint is 40 uppercase hex characters.
TEST_F(CertificateFactsTest, SerialAndThumbprint) {
  const CertContextPtr certificate = Make({{"CN", "An"}}, "9A3B");
  const CertificateFacts facts = ReadCertificateFacts(*certificate);
  EXPECT_EQ(facts.serial, L"009a3b");
  EXPECT_EQ(facts.SerialUpper(), L"009A3B");
  EXPECT_EQ(facts.thumbprint.size(), 40u);
  EXPECT_EQ(facts.thumbprint.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST_F(CertificateFactsTest, ValidityIsWrittenInUtcPlus7WhateverTheMachinesZone) {
  const ossl::X509Ptr certificate = ca.Issue(key.get(), testpki::NameEntries{{"CN", "An"}});
  ASN1_TIME* notBefore = ASN1_TIME_new();
  ASN1_TIME* notAfter = ASN1_TIME_new();
  ASSERT_EQ(ASN1_TIME_set_string(notBefore, "20240305073000Z"), 1);
  ASSERT_EQ(ASN1_TIME_set_string(notAfter, "20261231200000Z"), 1);
  // set1 copies the times into the certificate, so the local ASN1_TIME objects can be freed at
  // once.
  X509_set1_notBefore(certificate.get(), notBefore);
  X509_set1_notAfter(certificate.get(), notAfter);
  ASN1_TIME_free(notBefore);
  ASN1_TIME_free(notAfter);
  // The DER is taken after the times are changed, so the context carries the new validity.
  const CertContextPtr context = CertContext::FromEncoded(testpki::ToDer(certificate.get()));
  for (const char* zone : {"UTC", "Asia/Ho_Chi_Minh", "America/New_York"}) {
    testing_support::ScopedEnv tz("TZ", std::string(zone));
    // tzset makes the C library re-read TZ for each zone, and the written times must not change
    // with it. For example, 07:30Z plus 7 hours gives 14:30, and 20:00Z on 31 Dec 2026 rolls over
    // to 03:00 on 1 Jan 2027.
    tzset();
    const CertificateFacts facts = ReadCertificateFacts(*context);
    EXPECT_EQ(facts.validFrom, L"05-03-2024 14:30:00+07:00") << zone;
    EXPECT_EQ(facts.validTo, L"01-01-2027 03:00:00+07:00") << zone;
  }
  // After the last ScopedEnv leaves scope, tzset runs again so the C library's zone follows the
  // environment as it is then.
  tzset();
}

}  // namespace
