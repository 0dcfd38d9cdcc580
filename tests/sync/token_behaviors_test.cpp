// The queued token behaviours: PIN resets, locks, the SO PIN change and the emptying of the token.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "platform/text_convert.h"
#include "tests/sync/sync_fixture.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"

namespace synctest {
namespace {

constexpr char kNewUserPin[] = "13579135";

ws::TokenWsResponse Queue(std::vector<ws::TokenBehavior> behaviors) {
  ws::TokenWsResponse answer;
  answer.tokenBehaviors = std::move(behaviors);
  return answer;
}

class TokenBehaviorsTest : public SyncTest {
 protected:
  void SetUp() override { StartToken(); }

  // The behaviour types reported with setStatusInfo, in order; each report holds the type alone.
  std::vector<std::wstring> ReportedTypes() const {
    std::vector<std::wstring> types;
    for (const ws::TokenWsRequest& request : Received(ws::Operation::SetStatusInfo)) {
      EXPECT_EQ(request.tokenBehaviors.size(), 1u);
      EXPECT_TRUE(request.certificateRequests.empty());
      for (const ws::TokenBehavior& behavior : request.tokenBehaviors) {
        EXPECT_FALSE(behavior.sopin || behavior.userpin || behavior.newSopin);
        types.push_back(behavior.type.value_or(L"(none)"));
      }
    }
    return types;
  }

  bool UserPinWorks(const std::string& pin) { return P11LoginUser(Utf8ToWide(pin)) == CKR_OK; }
};

TEST_F(TokenBehaviorsTest, UnlockThenLockResetsThePinAndBlocksItAgain) {
  Synchronise(Queue({Behavior(L"UNLOCK", token.soPin, kNewUserPin), Behavior(L"LOCK")}));

  EXPECT_EQ(ReportedTypes(), (std::vector<std::wstring>{L"UNLOCK", L"LOCK"}));
  const auto messages = ui.Of("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, LangFormat(lang_format::kUnlockedNewPin, std::string(kNewUserPin)));
  EXPECT_EQ(messages[0].icon, MB_ICONINFORMATION);
  EXPECT_TRUE(bed.PinTries(token.serial).user.IsLocked());
  EXPECT_EQ(ui.Of("logged-out").size(), 1u);  // the window's log-in follows the reset
  EXPECT_EQ(LogCount(kNewUserPin), 0);
  EXPECT_EQ(LogCount(token.soPin), 0);
}

TEST_F(TokenBehaviorsTest, TypesAreReadWithoutRegardToCase) {
  Synchronise(Queue({Behavior(L"unlock", token.soPin, kNewUserPin), Behavior(L"Re_Operation", token.soPin, "24682468")}));
  EXPECT_EQ(ReportedTypes(), (std::vector<std::wstring>{L"UNLOCK", L"RE_OPERATION"}));
  EXPECT_TRUE(UserPinWorks("24682468"));
}

TEST_F(TokenBehaviorsTest, LockIsReportedEvenWhenTheTokenRefusesIt) {
  bed.InjectFailure({.call = "C_Login", .code = CKR_DEVICE_ERROR, .times = 0});
  Synchronise(Queue({Behavior(L"LOST")}));
  bed.ClearFailures();
  EXPECT_EQ(ReportedTypes(), (std::vector<std::wstring>{L"LOST"}));
  EXPECT_TRUE(ui.Of("message").empty());
}

TEST_F(TokenBehaviorsTest, BehavioursWithoutTheirPinsArePassedOver) {
  ws::TokenBehavior noHash = Behavior(L"UNLOCK", token.soPin);
  noHash.userpin = L"AAAAAAAAAAA=";  // eight bytes that do not decipher into "prefix#inner"
  Synchronise(Queue({Behavior(L"UNLOCK", token.soPin), Behavior(L"CHANGE_SOPIN", token.soPin, kNewUserPin), noHash,
                     Behavior(L"DELETE_REVOKED_CERT", token.soPin, kNewUserPin), Behavior(L"ISSUE"),
                     Behavior(L"LOCK")}));
  EXPECT_EQ(ReportedTypes(), (std::vector<std::wstring>{L"LOCK"}));
  EXPECT_TRUE(ui.Of("message").empty());
}

TEST_F(TokenBehaviorsTest, AWrongOrLockedSoPinShowsTheTriesLeftAndChangesNothing) {
  AddCertifiedKeyPair("C1", "0101");
  Synchronise(Queue({Behavior(L"INITIALIZE", "00000000", kNewUserPin)}));

  const int triesLeft = bed.PinTries(token.serial).so.triesLeft;
  EXPECT_EQ(triesLeft, 9);
  ASSERT_EQ(ui.Of("message").size(), 1u);
  EXPECT_EQ(ui.Of("message")[0].text, LangFormat(lang_format::kSoPinTriesLeft, triesLeft));
  EXPECT_EQ(ui.Of("message")[0].icon, MB_ICONERROR);
  EXPECT_EQ(CertificatesOnToken().size(), 1u);
  EXPECT_EQ(KeyContainersOnToken(CKO_PRIVATE_KEY).size(), 1u);
  EXPECT_TRUE(ReportedTypes().empty());

  ui.events.clear();
  bed.SetPinTries(token.serial, {.user = {10, 10}, .so = {10, 0}});
  Synchronise(Queue({Behavior(L"INITIALIZE", token.soPin, kNewUserPin)}));
  ASSERT_EQ(ui.Of("notice").size(), 1u);
  EXPECT_EQ(ui.Of("notice")[0].text, LangText(L"53="));
  EXPECT_TRUE(ui.Of("message").empty());
  EXPECT_EQ(CertificatesOnToken().size(), 1u);
  EXPECT_TRUE(ReportedTypes().empty());
}

TEST_F(TokenBehaviorsTest, InitialiseEmptiesTheTokenAndShowsTheNewPin) {
  AddCertifiedKeyPair("C1", "0101");
  AddCertifiedKeyPair("C2", "0102");
  bed.AddKeyPair(token, {.containerName = "C3", .withCertificate = false});
  AddUnnamedObjects(bed, token);  // as another tool writes them: found by no container name

  Synchronise(Queue({Behavior(L"PERMANENT_INITIALZED", token.soPin, kNewUserPin)}));

  token.userPin = kNewUserPin;  // for the bed's own reading
  EXPECT_TRUE(CertificatesOnToken().empty());
  EXPECT_TRUE(KeyContainersOnToken(CKO_PUBLIC_KEY).empty());
  EXPECT_TRUE(KeyContainersOnToken(CKO_PRIVATE_KEY).empty());
  EXPECT_EQ(ReportedTypes(), (std::vector<std::wstring>{L"PERMANENT_INITIALZED"}));
  EXPECT_EQ(ui.Kinds(), (std::vector<std::string>{"state", "logged-out", "mark-no-certificate", "message"}));
  EXPECT_EQ(ui.Of("message")[0].text, LangFormat(lang_format::kInitialisedNewPin, std::string(kNewUserPin)));
  EXPECT_TRUE(UserPinWorks(kNewUserPin));
}

TEST_F(TokenBehaviorsTest, AnInitialisationThatCouldNotEmptyTheTokenIsNotReported) {
  AddCertifiedKeyPair("C1", "0101");
  const tokenbed::InjectedFailure failures[] = {
      {.call = "C_DestroyObject", .code = CKR_DEVICE_ERROR},
      {.call = "C_Login", .code = CKR_DEVICE_ERROR, .after = 1},  // the SO logs in, the new user PIN fails
  };
  for (const tokenbed::InjectedFailure& failure : failures) {
    SCOPED_TRACE(failure.call);
    bed.InjectFailure(failure);
    Synchronise(Queue({Behavior(L"INITIALIZE", token.soPin, kNewUserPin)}));
    bed.ClearFailures();

    token.userPin = kNewUserPin;  // for the bed's own reading
    EXPECT_EQ(CertificatesOnToken().size(), 1u);
    EXPECT_TRUE(ReportedTypes().empty());
    EXPECT_TRUE(ui.Of("message").empty());
    EXPECT_TRUE(ui.Of("mark-no-certificate").empty());
  }
  EXPECT_EQ(LogCount("The token was not emptied completely"), 1);
  EXPECT_EQ(LogCount("the login with the new user PIN failed"), 1);
}

TEST_F(TokenBehaviorsTest, ChangeSoPinSetsTheNewSoPin) {
  Synchronise(Queue({Behavior(L"CHANGE_SOPIN", token.soPin, {}, "11223344")}));

  EXPECT_EQ(ReportedTypes(), (std::vector<std::wstring>{L"CHANGE_SOPIN"}));
  EXPECT_TRUE(ui.Of("message").empty());
  EXPECT_EQ(P11ResetUserPin(L"11223344", Utf8ToWide(token.userPin)), CKR_OK);
  EXPECT_NE(P11ResetUserPin(Utf8ToWide(token.soPin), Utf8ToWide(token.userPin)), CKR_OK);
}

TEST_F(TokenBehaviorsTest, ARefusedReportShowsTheServicesMessage) {
  service.Enqueue(ws::Operation::SetStatusInfo, testsvc::Answer::Refused(7, L"Not now"));
  Synchronise(Queue({Behavior(L"UNLOCK", token.soPin, kNewUserPin)}));
  ASSERT_EQ(ui.Of("message").size(), 1u);
  EXPECT_EQ(ui.Of("message")[0].text, L"Not now");
  EXPECT_EQ(ui.Of("message")[0].icon, MB_ICONERROR);
  EXPECT_TRUE(UserPinWorks(kNewUserPin));  // the token work stays done
}

}  // namespace
}  // namespace synctest
