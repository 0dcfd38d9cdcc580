// Prepared requests handed to the enrolment and renewal pages: which requests open a page, with
// which values, and what a completed page changes.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/sync/prepared_enrolment.h"
#include "app/sync/prepared_renewal.h"
#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "platform/text_convert.h"
#include "tests/sync/sync_fixture.h"

namespace synctest {
namespace {

using Kinds = std::vector<std::string>;

ws::CertificateRequest PreparedIssue() {
  ws::CertificateRequest request;
  request.type = L"ISSUE";
  request.sessionId = L"S-1";
  request.subjectDn = L"CN=Nguyễn Văn A, UID=CMND:012345678, ST=Hà Nội, C=VN";
  request.phoneContract = L"0901234567";
  request.emailContract = L"a@example.vn";
  request.certType = L"PERSONAL";
  request.certificationProfileId = 12;
  request.requestId = 501;
  request.keysize = 2048;
  request.backupKeyEnabled = true;
  return request;
}

ws::CertificateRequest PreparedReissue() {
  ws::CertificateRequest request = PreparedIssue();
  request.type = L"REISSUE";
  request.phoneContract.reset();
  request.generateNewKeyPair = true;
  return request;
}

ws::TokenWsResponse Requests(std::vector<ws::CertificateRequest> requests) {
  ws::TokenWsResponse answer;
  answer.certificateRequests = std::move(requests);
  return answer;
}

TEST(PreparedEnrolmentValues, RequiredElementsAndKeySizes) {
  const auto without = [](ws::CertificateRequest request, auto&& change) {
    change(request);
    return request;
  };
  const struct {
    const char* name;
    ws::CertificateRequest request;
    int type;
    bool opens;
  } cases[] = {
      {"ISSUE with 2048 bits", PreparedIssue(), 8, true},
      {"ISSUE with 0 bits", without(PreparedIssue(), [](auto& r) { r.keysize = 0; }), 8, false},
      {"ISSUE with 1025 bits", without(PreparedIssue(), [](auto& r) { r.keysize = 1025; }), 8, false},
      {"ISSUE with 2047 bits", without(PreparedIssue(), [](auto& r) { r.keysize = 2047; }), 8, false},
      {"ISSUE without emailContract", without(PreparedIssue(), [](auto& r) { r.emailContract.reset(); }), 8, false},
      {"ISSUE without phoneContract", without(PreparedIssue(), [](auto& r) { r.phoneContract.reset(); }), 8, false},
      {"ISSUE without sessionId", without(PreparedIssue(), [](auto& r) { r.sessionId.reset(); }), 8, false},
      {"ISSUE without a profile", without(PreparedIssue(), [](auto& r) { r.certificationProfileId.reset(); }), 8,
       false},
      {"REISSUE without phoneContract", PreparedReissue(), 11, true},
      {"REISSUE without subjectDn", without(PreparedReissue(), [](auto& r) { r.subjectDn.reset(); }), 11, false},
      {"REISSUE keeping its key, encryption 3 without a key",
       without(PreparedReissue(), [](auto& r) { r.generateNewKeyPair = false; r.pkcs8PrivateKey = L"UEtDUzg="; r.encryptionId = 3; }),
       11, true},
      {"REISSUE keeping its key, encryption 1 without a key",
       without(PreparedReissue(), [](auto& r) { r.generateNewKeyPair = false; r.pkcs8PrivateKey = L"UEtDUzg="; r.encryptionId = 1; }),
       11, false},
      {"REISSUE keeping its key without the backup",
       without(PreparedReissue(), [](auto& r) { r.generateNewKeyPair = false; r.encryptionId = 3; }), 11, false},
      {"RENEWAL", PreparedIssue(), 9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PreparedEnrolmentOf(c.request, c.type, "https://ws/").has_value(), c.opens);
  }
}

TEST(PreparedEnrolmentValues, AReissueCarriesItsKeyBackupAndEmptyContactTexts) {
  ws::CertificateRequest request = PreparedReissue();
  request.emailContract.reset();
  request.generateNewKeyPair = false;
  request.pkcs8PrivateKey = L"UEtDUzg=";
  request.encryptionId = 1;
  request.encryptionKey = L"wrapped";
  const auto values = PreparedEnrolmentOf(request, 11, "https://ws/");
  ASSERT_TRUE(values);
  EXPECT_EQ(values->phone, L"");
  EXPECT_EQ(values->email, L"");
  EXPECT_FALSE(values->generateNewKeyPair);
  ASSERT_TRUE(values->keyBackup);
  EXPECT_EQ(values->keyBackup->pkcs8PrivateKey, L"UEtDUzg=");
  EXPECT_EQ(values->keyBackup->encryptionId, 1);
  EXPECT_EQ(values->keyBackup->encryptionKey, L"wrapped");
}

class PreparedPagesTest : public SyncTest {
 protected:
  void SetUp() override { StartToken(); }
};

TEST_F(PreparedPagesTest, APreparedIssueOpensItsPageWithTheRequestsValues) {
  Synchronise(Requests({PreparedIssue()}));

  EXPECT_EQ(ui.Kinds(), (Kinds{"state", "ensure-profiles", "page:issue", "state", "clear-no-certificate"}));
  ASSERT_EQ(ui.enrolments.size(), 1u);
  const PreparedEnrolment& values = ui.enrolments[0];
  EXPECT_EQ(values.requestType, 8);
  EXPECT_EQ(values.endpoint, service.endpoint());
  EXPECT_EQ(values.sessionId, L"S-1");
  EXPECT_EQ(values.subjectDn, L"CN=Nguyễn Văn A, UID=CMND:012345678, ST=Hà Nội, C=VN");
  EXPECT_EQ(values.phone, L"0901234567");
  EXPECT_EQ(values.email, L"a@example.vn");
  EXPECT_EQ(values.customerType, L"PERSONAL");
  EXPECT_FALSE(values.profileName);
  EXPECT_EQ(values.requestId, 501);
  EXPECT_EQ(values.profileId, 12);
  EXPECT_EQ(values.keySize, 2048);
  EXPECT_TRUE(values.backupKey);
  EXPECT_FALSE(values.keyBackup);
}

TEST_F(PreparedPagesTest, AnEnrolmentCountsAsCompletedOnlyWithAnAcceptedRequest) {
  ui.enrolmentAnswers = {{IDOK, 4}, {IDCANCEL, 0}};
  ws::CertificateRequest issue = PreparedIssue();
  issue.certificationProfileName = L"Personal 1y";
  Synchronise(Requests({issue, PreparedReissue()}));

  EXPECT_EQ(ui.Kinds(), (Kinds{"state", "ensure-profiles", "page:issue", "ensure-profiles", "page:reissue"}));
  EXPECT_EQ(ui.enrolments.at(0).profileName, L"Personal 1y");
  EXPECT_EQ(ui.enrolments.at(1).requestType, 11);
  EXPECT_EQ(ui.enrolments.at(1).phone, L"");
}

// The registration form is not opened without the provinces and profiles it offers ("305="); the
// re-issue form shows its request's own profile and opens all the same.
TEST_F(PreparedPagesTest, WithoutProfilesAPreparedIssueShows305AndAReissueStillOpens) {
  ui.profilesHeld = false;
  Synchronise(Requests({PreparedIssue(), PreparedReissue()}));

  EXPECT_EQ(ui.Kinds(), (Kinds{"state", "ensure-profiles", "message", "ensure-profiles", "page:reissue", "state",
                               "clear-no-certificate"}));
  const std::vector<UiEvent> messages = ui.Of("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, LangText(L"305="));
  EXPECT_EQ(messages[0].icon, static_cast<unsigned>(MB_ICONERROR));
  ASSERT_EQ(ui.enrolments.size(), 1u);
  EXPECT_EQ(ui.enrolments[0].requestType, 11);
}

// A RENEWAL or CHANGE_INFO page sent without the old certificate's thumbprint matches its request by the
// old serial among the service's CAs (here the issuer of the certificate its records list); the page
// gets the names as the service sent them, and those CAs.
TEST_F(PreparedPagesTest, ARenewalOpensOnlyForACertificateOnTheToken) {
  const auto old = AddCertifiedKeyPair("C1", "0A0B");
  ServiceRecordsList({old.certificate.get()});
  ws::CertificateRequest renewal = PreparedIssue();
  renewal.type = L"change_info";
  renewal.oldSerialNumber = L"0A0B";
  renewal.hashList.reset();
  renewal.phoneContract.reset();
  ws::CertificateRequest elsewhere = renewal;
  elsewhere.type = L"RENEWAL";
  elsewhere.oldSerialNumber = L"0c0d";

  Synchronise(Requests({elsewhere, renewal}));

  EXPECT_EQ(ui.Kinds(), (Kinds{"state", "page:renewal", "state"}));
  ASSERT_EQ(ui.renewals.size(), 1u);
  const PreparedRenewal& values = ui.renewals[0];
  EXPECT_EQ(values.requestType, 10);
  EXPECT_EQ(values.oldSerialNumber, L"0A0B");
  EXPECT_FALSE(values.thumbprintOldCert);
  EXPECT_TRUE(values.serviceCas.Includes(X509_get_issuer_name(old.certificate.get())));
  EXPECT_EQ(values.hashList, L"");
  EXPECT_EQ(values.email, L"a@example.vn");
  EXPECT_FALSE(values.phone);
  EXPECT_EQ(values.endpoint, service.endpoint());
  // The service's records were asked for once, for the token's certificate.
  const auto asked = Received(ws::Operation::GetCertificateTypes);
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_EQ(asked[0].certificateRequests.size(), 1u);
  EXPECT_EQ(asked[0].certificateRequests[0].thumbprint, ThumbprintOf(old.certificate.get()));
}

TEST_F(PreparedPagesTest, ACompensationNamesTheExpiringCertificateInItsPrompt) {
  const auto renewed = AddCertifiedKeyPair("C1", "0E0F", {{"CN", "Công ty A & B"}});
  ServiceRecordsList({renewed.certificate.get()});
  ws::CertificateRequest compensation;
  compensation.type = L"COMPENSATION";
  compensation.sessionId = L"S-9";
  compensation.oldSerialNumber = L"0e0f";
  compensation.requestId = 9;
  compensation.certificationProfileId = 3;
  compensation.keysize = 2048;
  compensation.deleteOldCertficate = true;

  Synchronise(Requests({compensation}));

  ASSERT_EQ(ui.compensations.size(), 1u);
  const CompensationRenewal& values = ui.compensations[0];
  EXPECT_EQ(values.thumbprint, L"");
  EXPECT_EQ(values.sessionId, L"S-9");
  EXPECT_TRUE(values.deleteOldCert);
  const std::wstring& prompt = values.message;
  EXPECT_NE(prompt.find(LangFormat(lang_format::kRenewalPromptName, std::wstring(L"Công ty A && B"))),
            std::wstring::npos);
  EXPECT_NE(prompt.find(LangFormat(lang_format::kRenewalPromptSerial, std::wstring(L"0e0f"))), std::wstring::npos);
  EXPECT_TRUE(std::regex_search(prompt, std::wregex(L"\\d{2}-\\d{2}-\\d{4} \\d{2}:\\d{2}:\\d{2}\\+07:00")));
  EXPECT_EQ(std::count(prompt.begin(), prompt.end(), L'\n'), 4);
  EXPECT_EQ(ui.tokenState, 3);
}

// Without its thumbprint a COMPENSATION names its certificate by serial alone: the one of the service's
// CAs with it, which the service's records show. While they are not known, a serial names none: no
// prompt then, as for a certificate not on the token, and the next synchronisation asks again.
TEST_F(PreparedPagesTest, ACompensationBySerialAloneNamesTheCertificateOfTheServicesCa) {
  const testpki::TestCa otherCa("KW Other CA", 1024);
  const auto own = AddCertifiedKeyPair("C1", "0E0F", {{"CN", "KW One"}});
  const auto other = AddCertifiedKeyPair("C2", "0E0F", {{"CN", "KW Two"}}, &otherCa);
  ws::CertificateRequest compensation;
  compensation.type = L"COMPENSATION";
  compensation.sessionId = L"S-9";
  compensation.oldSerialNumber = L"0e0f";
  compensation.keysize = 2048;
  const auto named = [this](const wchar_t* commonName) {
    return ui.compensations.back().message.find(LangFormat(lang_format::kRenewalPromptName, std::wstring(commonName))) !=
           std::wstring::npos;
  };

  Synchronise(Requests({compensation}));
  EXPECT_TRUE(ui.compensations.empty());

  ServiceRecordsList({own.certificate.get()});
  Synchronise(Requests({compensation}));
  ASSERT_EQ(ui.compensations.size(), 1u);
  EXPECT_TRUE(named(L"KW One"));
  EXPECT_EQ(ui.compensations[0].thumbprint, L"");
  EXPECT_TRUE(ui.compensations[0].serviceCas.Includes(X509_get_issuer_name(own.certificate.get())));

  // A thumbprint names its certificate of the token, and needs no CA.
  compensation.thumbprint = ThumbprintOf(other.certificate.get());
  Synchronise(Requests({compensation}));
  ASSERT_EQ(ui.compensations.size(), 2u);
  EXPECT_TRUE(named(L"KW Two"));
  EXPECT_EQ(ui.compensations[1].thumbprint, compensation.thumbprint);
  EXPECT_FALSE(ui.compensations[1].serviceCas.Known());
  EXPECT_EQ(Received(ws::Operation::GetCertificateTypes).size(), 2u);
}

// Without the old certificate's thumbprint a RENEWAL is matched by serial alone, as a COMPENSATION is:
// to the one certificate of the service's CAs with it; without one, no page opens. Its thumbprint, when
// the token holds it, names the certificate whatever its issuer; one that the token does not hold opens
// no page.
TEST_F(PreparedPagesTest, ARenewalBySerialAloneMatchesTheCertificateOfTheServicesCa) {
  const testpki::TestCa otherCa("KW Other CA", 1024);
  const auto own = AddCertifiedKeyPair("C1", "0E0F", {{"CN", "KW One"}});
  const auto other = AddCertifiedKeyPair("C2", "0E0F", {{"CN", "KW Two"}}, &otherCa);
  AddCertifiedKeyPair("C3", "0E10", {{"CN", "KW Three"}}, &otherCa);
  ws::CertificateRequest renewal = PreparedIssue();
  renewal.type = L"RENEWAL";
  renewal.oldSerialNumber = L"0e0f";
  renewal.phoneContract.reset();
  ws::CertificateRequest onlyAnotherIssuers = renewal;
  onlyAnotherIssuers.oldSerialNumber = L"0E10";

  // Two issuers carry the serial and the service's CAs are not known: it names none.
  Synchronise(Requests({renewal}));
  EXPECT_TRUE(ui.renewals.empty());

  ServiceRecordsList({own.certificate.get()});
  Synchronise(Requests({renewal, onlyAnotherIssuers}));
  ASSERT_EQ(ui.renewals.size(), 1u);
  EXPECT_EQ(ui.renewals[0].oldSerialNumber, L"0e0f");
  EXPECT_FALSE(ui.renewals[0].thumbprintOldCert);

  // A thumbprint names its certificate alone: one on no certificate of the token opens no page.
  renewal.thumbprintOldCert = ThumbprintOf(other.certificate.get());
  ws::CertificateRequest stale = renewal;
  stale.thumbprintOldCert = L"ABCD";
  Synchronise(Requests({renewal, stale}));
  ASSERT_EQ(ui.renewals.size(), 2u);
  EXPECT_EQ(ui.renewals[1].thumbprintOldCert, ThumbprintOf(other.certificate.get()));
  EXPECT_EQ(LogCount("Thumbprint ABCD is on no certificate of the token: none is taken"), 1);
}

// A RENEWAL and a COMPENSATION open their page only for a certificate the service means: by its
// thumbprint alone (one on no certificate of the token names none, whatever carries the serial), else by
// the serial among the service's CAs; a certificate that the thumbprint names with another serial than
// the request's is not the one it means. Each row: how the service's CAs are learned, the certificates
// with the serial, the request's thumbprint, whether the service's records are asked for (only a serial
// needs them), and whether each page opens (no page: the request is left for a later synchronisation).
TEST_F(PreparedPagesTest, ARenewalOrACompensationOpensOnlyForTheCertificateTheServiceMeans) {
  const testpki::TestCa otherCa("KW Other CA", 1024);
  const testpki::TestCa namesakeCa({{"C", "XX"}, {"O", "Other"}, {"CN", WideToUtf8(kServiceCaName)}}, 1024);
  const auto holdersB = AddCertifiedKeyPair("B1", "0B01", {{"CN", "KW Holder B"}});  // of the service's CA
  enum class Learned { No, FromTheRecords, FromADeliveredCertificate };
  enum class Thumbprint { None, Stale, OfACertificateWithAnotherSerial };
  struct Case {
    const char* name;
    Learned learned;
    std::string serialHex;
    std::vector<const testpki::TestCa*> carrying;  // null: the service's CA
    Thumbprint thumbprint;
    bool asksTheRecords;
    bool renewalOpens;
    bool compensationOpens;
  };
  // In this order: the namesake's certificates stay on the token for the rows after theirs.
  const Case cases[] = {
      {"a stale thumbprint, another CA's certificate beside the service's", Learned::FromTheRecords, "0C01",
       {&otherCa, nullptr}, Thumbprint::Stale, false, false, false},
      // A renewal that kept the serial left a certificate with the issuer and the serial of the one gone.
      {"a stale thumbprint beside a certificate that kept the serial", Learned::FromTheRecords, "0C06", {nullptr},
       Thumbprint::Stale, false, false, false},
      {"the service's CAs not learned, one certificate of the service's CA", Learned::No, "0C02", {nullptr},
       Thumbprint::None, true, false, false},
      {"the thumbprint of a certificate with another serial", Learned::FromTheRecords, "0C05", {nullptr},
       Thumbprint::OfACertificateWithAnotherSerial, false, false, false},
      {"a namesake CA's certificate alone with the serial", Learned::FromTheRecords, "0C03", {&namesakeCa},
       Thumbprint::None, true, false, false},
      {"a namesake CA's certificate alone with the serial, the service's CA delivering",
       Learned::FromADeliveredCertificate, "0C04", {&namesakeCa}, Thumbprint::None, true, false, false},
  };
  int row = 0;
  const auto nextName = [&row](char prefix) {
    std::string name(1, prefix);
    name += std::to_string(++row);
    return name;
  };
  ProfilesNameTheServicesCa();
  int leftForLater = 0;
  for (const Case& c : cases) {
    for (const testpki::TestCa* issuer : c.carrying) {
      AddCertifiedKeyPair(nextName('C'), c.serialHex, {{"CN", "KW Carrying"}}, issuer);
    }
    for (const wchar_t* type : {L"RENEWAL", L"COMPENSATION"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + WideToUtf8(type));
      ui = RecordingUi();
      service.SetDefault(ws::Operation::GetCertificateTypes, testsvc::Answer::Accepted());
      if (c.learned == Learned::FromTheRecords) ServiceRecordsList({holdersB.certificate.get()});
      ws::CertificateRequest request = PreparedIssue();
      request.type = type;
      request.oldSerialNumber = Utf8ToWide(c.serialHex);
      if (c.thumbprint == Thumbprint::Stale) request.thumbprintOldCert = request.thumbprint = L"ABCD";
      if (c.thumbprint == Thumbprint::OfACertificateWithAnotherSerial) {
        request.thumbprintOldCert = request.thumbprint = ThumbprintOf(holdersB.certificate.get());
      }
      std::vector<ws::CertificateRequest> queued = {request};
      if (c.learned == Learned::FromADeliveredCertificate) {
        const auto waiting =
            bed.AddKeyPair(token, {.containerName = nextName('W'), .keyBits = 1024, .withCertificate = false});
        ws::CertificateRequest delivered = testsvc::CertificateDesk::ToAnswer(
            service.certificates().IssueForKey(waiting.key.get(), {{"CN", "KW Delivered"}}, 90 + row));
        delivered.type = L"ISSUE";
        queued.push_back(delivered);
      }
      const std::size_t askedBefore = Received(ws::Operation::GetCertificateTypes).size();

      Synchronise(Requests(queued));

      const bool opens = std::wstring(type) == L"RENEWAL" ? c.renewalOpens : c.compensationOpens;
      EXPECT_EQ(ui.renewals.size() + ui.compensations.size(), opens ? 1u : 0u);
      leftForLater += opens ? 0 : 1;
      EXPECT_EQ(Received(ws::Operation::GetCertificateTypes).size() - askedBefore, c.asksTheRecords ? 1u : 0u);
      EXPECT_TRUE(Received(ws::Operation::GetCertificationProfilesAndCAs).empty()) << "a caName names no CA";
    }
  }
  EXPECT_EQ(LogCount("The request is left for a later synchronisation: it names no certificate to renew"),
            leftForLater);
  EXPECT_EQ(LogCount("names a certificate whose serial number is not 0C05: none is taken"), 2);
  EXPECT_EQ(LogCount("Thumbprint ABCD is on no certificate of the token: none is taken"), 4);
}

}  // namespace
}  // namespace synctest
