// A destroy that takes effect on the token and still answers a failure, on the certificate or on its
// key, on each path that takes a certificate off the token: the holder's deletion, the revocation and
// the replacement. What the token holds afterwards decides what the holder is told and what the
// service hears; a token that cannot be searched again tells nothing as gone.
#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/lang_text.h"
#include "flows/certificate_deletion.h"
#include "platform/text_convert.h"
#include "testbed/token/fixture/token_objects.h"
#include "tests/sync/flow_pages_host.h"
#include "tests/sync/sync_fixture.h"
#include "token/p11_pin.h"

namespace synctest {
namespace {

constexpr char kNewUserPin[] = "97531975";  // set by the revocation's PIN reset

enum class Path { HolderDeletion, Revocation, Replacement };

const char* NameOf(Path path) {
  switch (path) {
    case Path::HolderDeletion:
      return "HolderDeletion";
    case Path::Revocation:
      return "Revocation";
    case Path::Replacement:
      return "Replacement";
  }
  return "";
}

void PrintTo(Path path, std::ostream* out) { *out << NameOf(path); }

struct DestroyFault {
  const char* name;
  unsigned destroysPassing;  // C_DestroyObject calls that pass first: 0 the certificate's, 1 its first key's
  unsigned failingDestroys;  // 0: every one from then on
  bool takesEffect;
  bool searchFailsAfterwards;  // the token cannot be searched once the destroy has answered
  // What is true afterwards, and whether the program may tell the certificate gone.
  bool certificateLeft;
  bool keysLeft;
  bool removalKnown;
};

void PrintTo(const DestroyFault& fault, std::ostream* out) { *out << fault.name; }

const DestroyFault kFaults[] = {
    {"CertificateDestroyTakesEffectThenFails", 0, 1, true, false, false, false, true},
    {"CertificateDestroyFailsWithoutEffect", 0, 1, false, false, true, true, false},
    {"CertificateDestroyTakesEffectAndTheTokenCannotBeSearchedAgain", 0, 1, true, true, false, true, false},
    {"KeyDestroyTakesEffectThenFails", 1, 1, true, false, false, false, true},
    {"EveryDestroyTakesEffectThenFails", 0, 0, true, false, false, false, true},
};

class CertificateDestroyTest : public SyncTest, public testing::WithParamInterface<std::tuple<Path, DestroyFault>> {
 protected:
  void SetUp() override {
    StartToken();
    target = AddCertifiedKeyPair("C1", "0a01", {{"CN", "KW Target"}});
    bystander = AddCertifiedKeyPair("C2", "0b01", {{"CN", "KW Bystander"}});
  }
  void TearDown() override {
    service.OnRequest({});
    bed.ClearFailures();
  }

  const DestroyFault& Fault() const { return std::get<1>(GetParam()); }

  // Called at the path's moment just before its token work, of which `searches` token searches come
  // before the certificate's destroy.
  void MakeTheTokenFail(unsigned searches) const {
    bed.InjectFailure({.call = "C_DestroyObject", .code = CKR_DEVICE_ERROR, .after = Fault().destroysPassing,
                       .times = Fault().failingDestroys, .perform = Fault().takesEffect});
    if (Fault().searchFailsAfterwards) {
      bed.InjectFailure({.call = "C_FindObjectsInit", .code = CKR_DEVICE_ERROR, .after = searches, .times = 0});
    }
  }

  // The page's deletion flow, behind the PIN gate (the session logged in). The certificate search and
  // the search by its value come before the destroy.
  void DeleteAsTheHolder() {
    ASSERT_EQ(P11LoginUser(Utf8ToWide(token.userPin)), CKR_OK);
    // The token is made to fail when the code is typed, just before the deletion's token work.
    synctest::FlowPagesHost window(synctest::FlowPagesHost::Moments::AtTheCodeOnly, [this] { MakeTheTokenFail(2); });
    const CertificateDeletion deletion{.endpoint = service.endpoint(), .tokenSerial = Utf8ToWide(token.serial),
                                       .certificateDer = testpki::ToDer(target.certificate.get()),
                                       .thumbprint = ThumbprintOf(target.certificate.get()),
                                       .code = SecretText(window.code)};
    deleted = DeleteCertificate(window, deletion).deleted;
    shown = window.shown;
  }

  // A queued REVOKE by thumbprint. The token fails from the PIN reset on, which logs the window's
  // session out; the certificate search and the search by value come before the destroy.
  void Revoke() {
    ui.onEvent = [this, armed = false]() mutable {
      if (armed || ui.events.back().kind != "logged-out") return;
      armed = true;
      MakeTheTokenFail(2);
    };
    ws::CertificateRequest revocation;
    revocation.type = L"REVOKE";
    revocation.requestId = 61;
    revocation.thumbprint = ThumbprintOf(target.certificate.get());
    ws::TokenWsResponse answer;
    answer.certificateRequests.push_back(revocation);
    answer.tokenBehaviors.push_back(Behavior(L"DELETE_REVOKED_CERT", token.soPin, kNewUserPin));
    Synchronise(answer);
    token.userPin = kNewUserPin;
  }

  // A delivered certificate for a new key that replaces the target. The replaced certificate goes once
  // its report is accepted: the token fails from that report on, and the token's certificates are read,
  // then searched, then searched by value, before the destroy.
  void Replace() {
    const tokenbed::KeyPairOnToken fresh = bed.AddKeyPair(token, {.containerName = "C3", .withCertificate = false});
    const testsvc::IssuedCertificate issued =
        service.certificates().IssueForKey(fresh.key.get(), {{"CN", "KW Renewed"}}, 91);
    ws::CertificateRequest delivery = testsvc::CertificateDesk::ToAnswer(issued);
    delivery.type = L"RENEWAL";
    delivery.deleteOldCertficate = true;
    delivery.thumbprintOldCert = ThumbprintOf(target.certificate.get());
    service.OnRequest([this, armed = std::make_shared<std::atomic<bool>>(false)](const testsvc::RecordedRequest& sent) {
      if (sent.operation == ws::Operation::SetStatusInfo && !armed->exchange(true)) MakeTheTokenFail(3);
    });
    ws::TokenWsResponse answer;
    answer.certificateRequests.push_back(delivery);
    Synchronise(answer);
    installed = issued.der;
  }

  bool OnToken(const X509* certificate) const { return OnToken(testpki::ToDer(certificate)); }
  bool OnToken(const std::string& der) const {
    for (const std::string& held : CertificatesOnToken()) {
      if (held == der) return true;
    }
    return false;
  }
  // The key objects (private and public) holding the key's public value.
  int KeyObjectsOf(const tokenbed::KeyPairOnToken& pair) const { return bed.KeyObjectsOf(token, pair); }

  std::vector<std::wstring> Messages() const {
    std::vector<std::wstring> texts;
    for (const UiEvent& event : ui.Of("message")) texts.push_back(event.text);
    return texts;
  }

  tokenbed::KeyPairOnToken target;
  tokenbed::KeyPairOnToken bystander;
  bool deleted = false;
  std::vector<std::wstring> shown;
  std::string installed;
};

TEST_P(CertificateDestroyTest, TheHolderAndTheServiceHearWhatTheTokenHolds) {
  const Path path = std::get<0>(GetParam());
  switch (path) {
    case Path::HolderDeletion:
      DeleteAsTheHolder();
      break;
    case Path::Revocation:
      Revoke();
      break;
    case Path::Replacement:
      Replace();
      break;
  }
  bed.ClearFailures();
  const bool known = Fault().removalKnown;

  // The token afterwards: the target's keys follow it only when the program knows it gone; nothing
  // else changes.
  EXPECT_EQ(OnToken(target.certificate.get()), Fault().certificateLeft);
  EXPECT_EQ(KeyObjectsOf(target), Fault().keysLeft ? 2 : 0);
  EXPECT_TRUE(OnToken(bystander.certificate.get()));
  EXPECT_EQ(KeyObjectsOf(bystander), 2);
  EXPECT_EQ(LogCount("The keys of the removed certificate may not all have been destroyed"), 0);
  EXPECT_EQ(LogCount("C_DestroyObject failed. rv= 0x00000030"), Fault().failingDestroys == 0 ? 3 : 1);

  // What the holder was told and what the service recorded.
  switch (path) {
    case Path::HolderDeletion: {
      EXPECT_EQ(deleted, known);
      EXPECT_EQ(shown, (std::vector<std::wstring>{LangText(L"810="), LangText(known ? L"811=" : L"830=")}));
      const std::vector<ws::TokenWsRequest> reports = Received(ws::Operation::UpdateRemovedCertificate);
      ASSERT_EQ(reports.size(), known ? 1u : 0u);
      if (known) {
        EXPECT_EQ(reports[0].certificateRequests.at(0).thumbprint, ThumbprintOf(target.certificate.get()));
      }
      break;
    }
    case Path::Revocation: {
      EXPECT_TRUE(Messages().empty());
      const std::vector<ws::TokenWsRequest> reports = Received(ws::Operation::SetStatusInfo);
      ASSERT_EQ(reports.size(), known ? 1u : 0u);
      if (known) {
        ws::CertificateRequest revoked;
        revoked.requestId = 61;
        revoked.type = L"REVOKE";
        EXPECT_EQ(reports[0].certificateRequests, std::vector<ws::CertificateRequest>{revoked});
      }
      break;
    }
    case Path::Replacement: {
      EXPECT_TRUE(OnToken(installed));
      EXPECT_EQ(Messages(), std::vector<std::wstring>{LangText(L"58=")});
      const std::vector<ws::TokenWsRequest> reports = Received(ws::Operation::SetStatusInfo);
      ASSERT_EQ(reports.size(), 1u);  // the installation's, before the removal
      EXPECT_EQ(reports[0].certificateRequests.at(0).requestId, 91);
      EXPECT_EQ(LogCount("The replaced certificate could not be removed"), known ? 0 : 1);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, CertificateDestroyTest,
                         testing::Combine(testing::Values(Path::HolderDeletion, Path::Revocation, Path::Replacement),
                                          testing::ValuesIn(kFaults)),
                         [](const testing::TestParamInfo<CertificateDestroyTest::ParamType>& info) {
                           return std::string(NameOf(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace synctest
