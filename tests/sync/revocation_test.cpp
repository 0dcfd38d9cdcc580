// A queued REVOKE with the PINs of the answer's DELETE_REVOKED_CERT behaviour.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base64.h"
#include "platform/text_convert.h"
#include "tests/sync/sync_fixture.h"
#include "token/digest_info.h"
#include "token/hash_signing.h"
#include "token/p11_pin.h"

namespace synctest {
namespace {

constexpr char kNewUserPin[] = "97531975";

class RevocationTest : public SyncTest {
 protected:
  void SetUp() override { StartToken(); }

  ws::TokenWsResponse Revoke(const ws::CertificateRequest& request, bool withPins = true) {
    ws::TokenWsResponse answer;
    answer.certificateRequests.push_back(request);
    if (withPins) answer.tokenBehaviors.push_back(Behavior(L"DELETE_REVOKED_CERT", token.soPin, kNewUserPin));
    return answer;
  }

  static ws::CertificateRequest ByThumbprint(const X509* certificate) {
    ws::CertificateRequest request;
    request.type = L"REVOKE";
    request.requestId = 61;
    request.thumbprint = ThumbprintOf(certificate);
    return request;
  }

  static ws::CertificateRequest BySerial(const std::wstring& serial) {
    ws::CertificateRequest request;
    request.type = L"REVOKE";
    request.requestId = 62;
    request.serialNumber = serial;
    return request;
  }

  std::vector<std::string> Remaining() {
    token.userPin = kNewUserPin;  // the revocation resets it
    return KeyContainersOnToken(CKO_PRIVATE_KEY);
  }

  // The CKA_IDs of the token's keys of a class, sorted.
  std::vector<std::string> KeyIdsOnToken(CK_OBJECT_CLASS keyClass) {
    token.userPin = kNewUserPin;
    std::vector<std::string> ids;
    for (const tokenbed::ObjectView& object : bed.Objects(token)) {
      if (object.objectClass == keyClass) ids.push_back(object.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  std::vector<std::string> SortedCertificatesOnToken() {
    token.userPin = kNewUserPin;
    std::vector<std::string> certificates = CertificatesOnToken();
    std::sort(certificates.begin(), certificates.end());
    return certificates;
  }
};

std::vector<std::string> SortedDer(std::initializer_list<const X509*> certificates) {
  std::vector<std::string> der;
  for (const X509* certificate : certificates) der.push_back(testpki::ToDer(certificate));
  std::sort(der.begin(), der.end());
  return der;
}

TEST_F(RevocationTest, ByThumbprintOnlyTheNamedCertificateGoesWithItsKeys) {
  const auto revoked = AddCertifiedKeyPair("C1", "0777");
  AddCertifiedKeyPair("C2", "0777");

  Synchronise(Revoke(ByThumbprint(revoked.certificate.get())));

  EXPECT_EQ(Remaining(), (std::vector<std::string>{"C2"}));
  EXPECT_EQ(CertificatesOnToken().size(), 1u);
  const auto reports = Received(ws::Operation::SetStatusInfo);
  ASSERT_EQ(reports.size(), 1u);  // the DELETE_REVOKED_CERT behaviour itself is not reported
  ASSERT_EQ(reports[0].certificateRequests.size(), 1u);
  ws::CertificateRequest expected;
  expected.requestId = 61;
  expected.type = L"REVOKE";
  EXPECT_EQ(reports[0].certificateRequests[0], expected);
  EXPECT_TRUE(ui.Of("message").empty());
  EXPECT_TRUE(ui.Of("mark-no-certificate").empty());
  EXPECT_EQ(ui.Of("logged-out").size(), 1u);  // the PIN reset logged the window's session out
  // A thumbprint names its certificate without the service's CAs.
  EXPECT_TRUE(Received(ws::Operation::GetCertificateTypes).empty());
}

// A thumbprint is the certificate's exact name: one that no certificate of the token has names none, also
// beside a certificate that a renewal left with the serial sent beside it (same issuer, same serial); and
// one that names a certificate of another serial than the one sent names none either. Nothing is reset,
// taken or reported: the request is left for a later synchronisation.
TEST_F(RevocationTest, AThumbprintOnNoCertificateOrOnOneOfAnotherSerialTakesNothing) {
  const auto keptTheSerial = AddCertifiedKeyPair("B1", "0781", {{"CN", "KW Renewed Keeping The Serial"}});
  const auto other = AddCertifiedKeyPair("C1", "0782");
  ServiceRecordsList({keptTheSerial.certificate.get(), other.certificate.get()});
  ws::CertificateRequest stale = BySerial(L"0781");
  stale.thumbprint = L"00112233445566778899AABBCCDDEEFF00112233";
  ws::CertificateRequest ofAnotherSerial = BySerial(L"0781");
  ofAnotherSerial.thumbprint = ThumbprintOf(other.certificate.get());

  Synchronise(Revoke(stale));
  Synchronise(Revoke(ofAnotherSerial));

  std::vector<std::string> remaining = KeyContainersOnToken(CKO_PRIVATE_KEY);
  std::sort(remaining.begin(), remaining.end());
  EXPECT_EQ(remaining, (std::vector<std::string>{"B1", "C1"}));
  EXPECT_EQ(CertificatesOnToken().size(), 2u);
  EXPECT_TRUE(ui.Of("logged-out").empty()) << "the PIN was reset";
  EXPECT_TRUE(Received(ws::Operation::SetStatusInfo).empty());
  EXPECT_EQ(LogCount("The revocation is left for a later synchronisation: it names no certificate to take"), 2);
}

TEST_F(RevocationTest, WithoutContainerNamesExactlyTheRevokedCertificateAndItsKeysGo) {
  const UnnamedObjects objects = AddUnnamedObjects(bed, token);
  const X509* a = objects.a.certificate.get();

  Synchronise(Revoke(ByThumbprint(objects.b.certificate.get())));

  EXPECT_EQ(SortedCertificatesOnToken(), SortedDer({a, objects.c.get()}));
  EXPECT_EQ(KeyIdsOnToken(CKO_PRIVATE_KEY), std::vector<std::string>{objects.a.id});
  EXPECT_EQ(KeyIdsOnToken(CKO_PUBLIC_KEY), std::vector<std::string>{objects.a.id});
  EXPECT_EQ(Received(ws::Operation::SetStatusInfo).size(), 1u);

  // A's key still signs for A.
  ASSERT_EQ(P11LoginUser(Utf8ToWide(kNewUserPin)), CKR_OK);
  const std::string hash(20, '\x5A');
  const std::string signature = SignHashByThumbprint(ThumbprintOf(a), Base64EncodeStd(hash));
  ASSERT_FALSE(signature.empty());
  EXPECT_EQ(OpensslVerifyRecover(a, Base64DecodeStd(signature)), DigestInfo(HashKind::Sha1, hash));
}

TEST_F(RevocationTest, KeysThatAnotherCertificateIsForStay) {
  const auto old = AddCertifiedKeyPair("C1", "0777");
  testpki::CertificateOptions options;
  options.serialHex = "0778";
  const ossl::X509Ptr renewed = bed.ca().Issue(old.key.get(), {{"CN", "KW Sync Holder"}}, options);
  bed.AddCertificate(token, renewed.get(), {.containerName = "C1", .id = old.id});

  Synchronise(Revoke(ByThumbprint(old.certificate.get())));

  EXPECT_EQ(SortedCertificatesOnToken(), SortedDer({renewed.get()}));
  EXPECT_EQ(Remaining(), (std::vector<std::string>{"C1"}));
  EXPECT_EQ(KeyContainersOnToken(CKO_PUBLIC_KEY), (std::vector<std::string>{"C1"}));
  EXPECT_EQ(Received(ws::Operation::SetStatusInfo).size(), 1u);
}

// A serial names a certificate only with its issuer, and a revocation by serial carries none: it
// revokes the certificates with that serial of the one service CA that has any (as the service's own
// records of the token's certificates show its CAs), all of them, and nothing when certificates of
// several service CAs have it, or only those of other issuers, or when the service's CAs cannot be
// learned: nothing is taken on a guess. A CA of another authority that took the service CA's common name
// is not the service's CA. A request that names nothing is left for a later synchronisation: no PIN
// reset, no report.
TEST_F(RevocationTest, BySerialNumberAloneTheCertificatesOfTheOneServiceCaWithItGo) {
  const testpki::TestCa otherCa("KW Other CA", 1024);
  const testpki::TestCa namesakeCa({{"C", "XX"}, {"O", "Other"}, {"CN", WideToUtf8(kServiceCaName)}}, 1024);
  // A certificate of the service's CA that no row revokes: the one its records list.
  const auto onRecord = AddCertifiedKeyPair("K0", "07FF");
  struct Holding {
    std::string container;
    const testpki::TestCa* issuer;  // null: the service's CA
  };
  enum class Learned { No, TheServicesCa, TheServicesCaAndTheOther };
  struct Case {
    const char* name;
    Learned learned;  // which CAs the service's records show
    std::string serialHex;
    std::vector<Holding> holdings;
    std::vector<std::string> revoked;
  };
  const Case cases[] = {
      {"the service's CA and another issuer", Learned::TheServicesCa, "0701", {{"A1", nullptr}, {"A2", &otherCa}},
       {"A1"}},
      {"another issuer's certificate alone", Learned::TheServicesCa, "0702", {{"B1", &otherCa}}, {}},
      {"two certificates of the service's CA", Learned::TheServicesCa, "0703", {{"C1", nullptr}, {"C2", nullptr}},
       {"C1", "C2"}},
      {"two service CAs", Learned::TheServicesCaAndTheOther, "0704", {{"D1", nullptr}, {"D2", &otherCa}}, {}},
      {"the service's CAs not known, one certificate", Learned::No, "0705", {{"E1", &otherCa}}, {}},
      {"the service's CAs not known, two certificates", Learned::No, "0706", {{"F1", nullptr}, {"F2", &otherCa}}, {}},
      {"the service's CAs not known, one certificate of the service's CA", Learned::No, "0707", {{"G1", nullptr}}, {}},
      {"a namesake CA's certificate beside the service's", Learned::TheServicesCa, "0708", {{"H1", &namesakeCa}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.Reset();
    ProfilesNameTheServicesCa();
    std::vector<std::string> before = KeyContainersOnToken(CKO_PRIVATE_KEY);
    std::vector<tokenbed::KeyPairOnToken> holdings;
    for (const Holding& holding : c.holdings) {
      holdings.push_back(
          AddCertifiedKeyPair(holding.container, c.serialHex, {{"CN", "KW Sync Holder"}}, holding.issuer));
      before.push_back(holding.container);
    }
    if (c.learned == Learned::TheServicesCa) ServiceRecordsList({onRecord.certificate.get()});
    if (c.learned == Learned::TheServicesCaAndTheOther) {
      ServiceRecordsList({onRecord.certificate.get(), holdings.back().certificate.get()});
    }
    const std::size_t logOutsBefore = ui.Of("logged-out").size();

    Synchronise(Revoke(BySerial(Utf8ToWide(c.serialHex))));

    // The PIN is reset only for a revocation that goes ahead; it logs the window's session out.
    const bool pinReset = ui.Of("logged-out").size() > logOutsBefore;
    EXPECT_EQ(pinReset, !c.revoked.empty());
    if (pinReset) token.userPin = kNewUserPin;
    std::vector<std::string> staying = before;
    std::erase_if(staying, [&c](const std::string& container) {
      return std::find(c.revoked.begin(), c.revoked.end(), container) != c.revoked.end();
    });
    std::sort(staying.begin(), staying.end());
    for (const CK_OBJECT_CLASS keyClass : {CKO_PRIVATE_KEY, CKO_PUBLIC_KEY}) {
      std::vector<std::string> containers = KeyContainersOnToken(keyClass);
      std::sort(containers.begin(), containers.end());
      EXPECT_EQ(containers, staying);
    }
    EXPECT_EQ(CertificatesOnToken().size(), staying.size());
    EXPECT_EQ(Received(ws::Operation::SetStatusInfo).size(), c.revoked.empty() ? 0u : 1u);
    EXPECT_EQ(Received(ws::Operation::GetCertificateTypes).size(), 1u);
  }
  EXPECT_EQ(LogCount("Serial number 0702 is on no certificate of the issuer meant: none is taken"), 1);
  EXPECT_EQ(LogCount("Serial number 0704 is on certificates of 2 issuers meant: none is taken"), 1);
  EXPECT_EQ(LogCount("Serial number 0705 names no certificate: the service's CAs are not known"), 1);
  EXPECT_EQ(LogCount("Serial number 0708 is on no certificate of the issuer meant: none is taken"), 1);
  EXPECT_EQ(LogCount("The revocation is left for a later synchronisation: it names no certificate to take"), 6);
  EXPECT_TRUE(ui.Of("message").empty());
}

// The certificates the service delivers in the same answer show its CA by its exact name, also where its
// records list no certificate of the token.
TEST_F(RevocationTest, TheAnswersDeliveredCertificatesShowTheServicesCa) {
  const testpki::TestCa otherCa("KW Other CA", 1024);
  AddCertifiedKeyPair("C1", "0777");
  AddCertifiedKeyPair("C2", "0777", {{"CN", "KW Sync Holder"}}, &otherCa);
  const auto waiting = bed.AddKeyPair(token, {.containerName = "C3", .withCertificate = false});
  ws::TokenWsResponse answer = Revoke(BySerial(L"0777"));
  ws::CertificateRequest delivered = testsvc::CertificateDesk::ToAnswer(
      service.certificates().IssueForKey(waiting.key.get(), {{"CN", "KW Sync Holder"}}, 63));
  delivered.type = L"ISSUE";
  answer.certificateRequests.push_back(delivered);

  Synchronise(answer);

  std::vector<std::string> remaining = Remaining();
  std::sort(remaining.begin(), remaining.end());
  EXPECT_EQ(remaining, (std::vector<std::string>{"C2", "C3"}));
}

TEST_F(RevocationTest, ACertificateThatCouldNotBeRemovedIsNotReportedAsRevoked) {
  const auto revoked = AddCertifiedKeyPair("C1", "0777");
  bed.InjectFailure({.call = "C_DestroyObject", .code = CKR_DEVICE_ERROR, .times = 0});
  Synchronise(Revoke(ByThumbprint(revoked.certificate.get())));
  bed.ClearFailures();

  EXPECT_EQ(Remaining(), (std::vector<std::string>{"C1"}));
  EXPECT_EQ(CertificatesOnToken().size(), 1u);
  EXPECT_TRUE(Received(ws::Operation::SetStatusInfo).empty());
  EXPECT_TRUE(ui.Of("mark-no-certificate").empty());
}

TEST_F(RevocationTest, KeysThatCouldNotBeDestroyedDoNotHoldBackTheReportOnceTheCertificateIsGone) {
  const auto revoked = AddCertifiedKeyPair("C1", "0777");
  bed.InjectFailure({.call = "C_DestroyObject", .code = CKR_DEVICE_ERROR, .after = 1, .times = 0});
  Synchronise(Revoke(ByThumbprint(revoked.certificate.get())));
  bed.ClearFailures();

  EXPECT_TRUE(SortedCertificatesOnToken().empty());
  EXPECT_EQ(Remaining(), (std::vector<std::string>{"C1"}));
  EXPECT_EQ(LogCount("The keys of the removed certificate may not all have been destroyed"), 1);
  EXPECT_EQ(Received(ws::Operation::SetStatusInfo).size(), 1u);
}

TEST_F(RevocationTest, TheLastCertificateGoneLeavesTheTokenWithoutCertificates) {
  const auto last = AddCertifiedKeyPair("C1", "0777");
  ServiceRecordsList({last.certificate.get()});
  Synchronise(Revoke(BySerial(L"0777")));
  EXPECT_TRUE(Remaining().empty());
  EXPECT_EQ(ui.Of("mark-no-certificate").size(), 1u);
}

TEST_F(RevocationTest, WithoutItsPinsOrACertificateOnTheTokenNothingHappens) {
  const auto kept = AddCertifiedKeyPair("C1", "0777");
  Synchronise(Revoke(ByThumbprint(kept.certificate.get()), false));
  Synchronise(Revoke(BySerial(L"0999")));
  EXPECT_EQ(KeyContainersOnToken(CKO_PRIVATE_KEY), (std::vector<std::string>{"C1"}));
  EXPECT_TRUE(service.requests(ws::Operation::SetStatusInfo).empty());
}

TEST_F(RevocationTest, AWrongSoPinShowsTheTriesLeftAndKeepsTheCertificate) {
  const auto kept = AddCertifiedKeyPair("C1", "0777");
  ws::TokenWsResponse answer = Revoke(ByThumbprint(kept.certificate.get()), false);
  answer.tokenBehaviors.push_back(Behavior(L"DELETE_REVOKED_CERT", "00000000", kNewUserPin));

  Synchronise(answer);

  EXPECT_EQ(ui.Of("message").size(), 1u);
  EXPECT_EQ(KeyContainersOnToken(CKO_PRIVATE_KEY), (std::vector<std::string>{"C1"}));
  EXPECT_TRUE(service.requests(ws::Operation::SetStatusInfo).empty());
}

}  // namespace
}  // namespace synctest
