// A queued REVOKE with the PINs of the answer's DELETE_REVOKED_CERT behaviour.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text_convert.h"
#include "tests/sync/sync_fixture.h"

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
};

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
}

TEST_F(RevocationTest, BySerialNumberEveryCertificateWithThatSerialGoes) {
  AddCertifiedKeyPair("C1", "0777");
  AddCertifiedKeyPair("C2", "0777");
  AddCertifiedKeyPair("C3", "0888");

  Synchronise(Revoke(BySerial(L"0777")));

  EXPECT_EQ(Remaining(), (std::vector<std::string>{"C3"}));
  EXPECT_EQ(Received(ws::Operation::SetStatusInfo).size(), 1u);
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

TEST_F(RevocationTest, TheLastCertificateGoneLeavesTheTokenWithoutCertificates) {
  AddCertifiedKeyPair("C1", "0777");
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
