// The token side of the main window on test-bed tokens: the PIN gate's checks and login, the reading
// of an accepted token, and the slot watcher.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "app/inserted_token.h"
#include "app/slot_watch.h"
#include "platform/text_convert.h"
#include "tests/app/app_world.h"
#include "tests/support/condition_wait.h"
#include "token/p11_session.h"
#include "token/token_serial_text.h"
#include "token/pin_gate.h"

namespace {

using Outcome = PinGateResult::Outcome;

class TokenLogicTest : public testing::Test {
 protected:
  void LoadAndOpen() {
    ASSERT_EQ(P11LoadModule(), 1);
    ASSERT_EQ(P11OpenSession(), 0);
  }

  AppWorld world;
};

TEST_F(TokenLogicTest, PinGateChecksTheLengthThenLogsIn) {
  const tokenbed::Token token = world.bed.CreateToken({.userPin = "123456", .userPinMaxTries = 5});
  LoadAndOpen();

  const PinGateResult shortPin = CheckPinAndLogIn(L"123");
  EXPECT_EQ(shortPin.outcome, Outcome::kBadLength);
  EXPECT_EQ(shortPin.minLength, 4u);  // SoftHSM2's limits
  EXPECT_GE(shortPin.maxLength, 6u);
  EXPECT_EQ(world.bed.PinTries(token.serial).user.triesLeft, 5);  // no login was tried

  const PinGateResult wrong = CheckPinAndLogIn(L"654321");
  EXPECT_EQ(wrong.outcome, Outcome::kWrongPin);
  EXPECT_EQ(wrong.triesLeft, 4);

  EXPECT_EQ(CheckPinAndLogIn(L"123456").outcome, Outcome::kPassed);
  EXPECT_EQ(world.bed.PinTries(token.serial).user.triesLeft, 5);
}

TEST_F(TokenLogicTest, PinGateReportsALockedPinAndAMissingToken) {
  const tokenbed::Token token = world.bed.CreateToken();
  world.bed.SetPinTries(token.serial, {.user = {10, 0}, .so = {10, 10}});
  LoadAndOpen();
  EXPECT_EQ(CheckPinAndLogIn(L"12345678").outcome, Outcome::kLocked);

  world.bed.SetPinTries(token.serial, {.user = {10, 10}, .so = {10, 10}});
  world.bed.InjectFailure({.call = "EP_GetPinInfo", .code = CKR_FUNCTION_FAILED});
  EXPECT_EQ(CheckPinAndLogIn(L"00000000").outcome, Outcome::kSilent);

  world.bed.InjectFailure({.call = "C_GetTokenInfo", .code = CKR_DEVICE_ERROR});
  EXPECT_EQ(CheckPinAndLogIn(L"12345678").outcome, Outcome::kNoTokenInfo);
}

TEST_F(TokenLogicTest, AnAcceptedTokenIsReadWithItsCertificates) {
  const tokenbed::Token token = world.bed.CreateToken();
  world.bed.AddKeyPair(token, {.subject = {{"CN", "First Holder"}}, .containerName = "first"});
  world.bed.AddKeyPair(token, {.subject = {{"CN", "Second Holder"}}, .certificateSerialHex = "0B", .containerName = "second"});
  ASSERT_EQ(P11LoadModule(), 1);

  const InsertedToken read = ReadInsertedToken();
  EXPECT_TRUE(read.readyForSync());
  EXPECT_EQ(read.serial, Utf8ToWide(token.serial));
  // In the token's order, which is SoftHSM2's: the lists stay aligned.
  ASSERT_EQ(read.certificates.names.size(), 2u);
  ASSERT_EQ(read.certificates.containers.size(), 2u);
  EXPECT_EQ(read.certificates.contexts.size(), 2u);
  std::set<std::pair<std::wstring, std::wstring>> pairs;
  for (std::size_t i = 0; i < 2; ++i) pairs.emplace(read.certificates.names[i], read.certificates.containers[i]);
  EXPECT_EQ(pairs, (std::set<std::pair<std::wstring, std::wstring>>{{L"First Holder", L"first"},
                                                                    {L"Second Holder", L"second"}}));
  // The synchronisation's list holds the same parsed certificates, in the same order.
  ASSERT_EQ(read.syncCertificates.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read.syncCertificates[i].certificate->x509(), read.certificates.contexts[i]->x509());
    EXPECT_EQ(read.syncCertificates[i].commonName, read.certificates.names[i]);
    EXPECT_EQ(read.syncCertificates[i].containerName, read.certificates.containers[i]);
  }
}

TEST_F(TokenLogicTest, ATokenWhoseSessionInformationOrCertificatesFailIsNotSynchronised) {
  const tokenbed::Token token = world.bed.CreateToken();
  world.bed.AddKeyPair(token, {.containerName = "c1", .keyBits = 1024});
  ASSERT_EQ(P11LoadModule(), 1);

  world.bed.InjectFailure({.call = "C_OpenSession", .code = CKR_DEVICE_ERROR, .times = 2});
  const InsertedToken noSession = ReadInsertedToken();
  EXPECT_FALSE(noSession.sessionOpen);
  EXPECT_FALSE(noSession.readyForSync());

  world.bed.ClearFailures();
  world.bed.InjectFailure({.call = "C_GetTokenInfo", .code = CKR_DEVICE_ERROR});
  const InsertedToken noInfo = ReadInsertedToken();
  EXPECT_TRUE(noInfo.sessionOpen);
  EXPECT_FALSE(noInfo.infoRead);
  EXPECT_TRUE(noInfo.serial.empty());
  EXPECT_FALSE(noInfo.readyForSync());
  EXPECT_EQ(world.LogCount("C_GetTokenInfo failed. rv= 0x00000030"), 1);

  // A token whose certificates were not all read would be reported, and decided on, without them.
  world.bed.ClearFailures();
  world.bed.InjectFailure({.call = "C_FindObjectsInit", .code = CKR_DEVICE_ERROR});
  const InsertedToken unread = ReadInsertedToken();
  EXPECT_TRUE(unread.sessionOpen && unread.infoRead);
  EXPECT_FALSE(unread.certificates.complete);
  EXPECT_FALSE(unread.readyForSync());
  world.bed.ClearFailures();
  EXPECT_TRUE(ReadInsertedToken().readyForSync());
}

TEST_F(TokenLogicTest, ASessionOnAGoneTokensSlotIsOpenedAgainOnTheTokenThere) {
  const tokenbed::Token first = world.bed.CreateToken({.label = "First"});
  const tokenbed::Token second = world.bed.CreateToken({.label = "Second", .inserted = false});
  ASSERT_EQ(P11LoadModule(), 1);
  EXPECT_EQ(ReadInsertedToken().serial, Utf8ToWide(first.serial));
  world.bed.Remove(first.serial);
  world.bed.Insert(second.serial);
  const InsertedToken read = ReadInsertedToken();
  EXPECT_TRUE(read.readyForSync());
  EXPECT_EQ(read.serial, Utf8ToWide(second.serial));
}

// Collects what the watcher hands on, from its own thread.
class WatchedEvents {
 public:
  void Add(CK_SLOT_ID slot) {
    std::lock_guard lock(m_mutex);
    m_slots.push_back(slot);
  }
  std::size_t Count() {
    std::lock_guard lock(m_mutex);
    return m_slots.size();
  }
  bool WaitFor(std::size_t count) {
    return testing_support::WaitUntil([this, count] { return Count() >= count; });
  }

 private:
  std::mutex m_mutex;
  std::vector<CK_SLOT_ID> m_slots;
};

TEST_F(TokenLogicTest, TheWatcherHandsOnEveryEventUntilTheModuleIsFinalised) {
  const tokenbed::Token token = world.bed.CreateToken({.inserted = false});
  ASSERT_EQ(P11LoadModule(), 1);
  std::atomic<bool> run{true};
  WatchedEvents events;
  std::atomic<int> result{-1};
  std::thread watcher([&] { result = WatchSlotEvents(run, [&](CK_SLOT_ID slot) { events.Add(slot); }); });

  world.bed.Insert(token.serial);
  EXPECT_TRUE(events.WaitFor(1)) << "the insertion was not handed on";
  world.bed.Remove(token.serial);
  EXPECT_TRUE(events.WaitFor(2)) << "the removal was not handed on";

  P11Finalize();
  run = false;
  watcher.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(world.LogCount("break on C_Finalize call or rv= 0x"), 1);
}

TEST_F(TokenLogicTest, TheWatcherEndsAtOnceWithoutAModuleOrSlots) {
  std::atomic<bool> run{true};
  EXPECT_EQ(WatchSlotEvents(run, [](CK_SLOT_ID) {}), 1);
  EXPECT_EQ(world.LogCount("m_pFuncList is NULL"), 1);

  ASSERT_EQ(P11LoadModule(), 1);
  world.bed.InjectFailure({.call = "C_GetSlotList", .code = CKR_GENERAL_ERROR});
  EXPECT_EQ(WatchSlotEvents(run, [](CK_SLOT_ID) {}), 2);
  EXPECT_EQ(world.LogCount("Error C_GetSlotList, CKR: 0x00000005"), 1);

  run = false;
  EXPECT_EQ(WatchSlotEvents(run, [](CK_SLOT_ID) { ADD_FAILURE() << "no event was awaited"; }), 0);
}

TEST_F(TokenLogicTest, ATokenArrivingWhileTheWatcherListsTheSlotsDoesNotEndTheWatch) {
  const tokenbed::Token first = world.bed.CreateToken({});
  const tokenbed::Token second = world.bed.CreateToken({.inserted = false});
  ASSERT_EQ(P11LoadModule(), 1);
  // The list grew between the count and the read.
  world.bed.InjectFailure({.call = "C_GetSlotList", .code = CKR_BUFFER_TOO_SMALL, .after = 1});
  std::atomic<bool> run{true};
  WatchedEvents events;
  std::atomic<int> result{-1};
  std::thread watcher([&] { result = WatchSlotEvents(run, [&](CK_SLOT_ID slot) { events.Add(slot); }); });

  world.bed.Insert(second.serial);
  EXPECT_TRUE(events.WaitFor(1)) << "the insertion was not handed on";

  P11Finalize();
  run = false;
  watcher.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(world.LogCount("CKR_SLOT_ID_INVALID"), 0);
}

TEST(SlotLeftTest, TheFirstRecordedSlotOrTheLastOneLeavingEndsTheTokenState) {
  const struct {
    std::vector<CK_SLOT_ID> present;
    CK_SLOT_ID leaving;
    bool noToken;
    std::vector<CK_SLOT_ID> after;
  } cases[] = {
      {{1}, 1, true, {}},
      {{1, 2}, 2, false, {1}},
      {{1, 2}, 1, true, {2}},
      {{1, 2, 3}, 2, false, {1, 3}},
      {{1}, 9, false, {1}},
      {{}, 9, true, {}},
  };
  for (const auto& c : cases) {
    std::vector<CK_SLOT_ID> present = c.present;
    EXPECT_EQ(SlotLeft(present, c.leaving), c.noToken) << c.leaving;
    EXPECT_EQ(present, c.after) << c.leaving;
  }
}

}  // namespace
