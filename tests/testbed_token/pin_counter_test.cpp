#include <filesystem>
#include <string>

#include "testbed/token/common/bed_environment.h"
#include "testbed/token/common/token_fields.h"
#include "tests/testbed_token/module_test.h"

namespace {

constexpr CK_FLAGS kCounterFlags = CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_FINAL_TRY | CKF_USER_PIN_LOCKED |
                                   CKF_SO_PIN_COUNT_LOW | CKF_SO_PIN_FINAL_TRY | CKF_SO_PIN_LOCKED;

class PinCounterTest : public ModuleTest {
 protected:
  void SetUp() override {
    token = bed.CreateToken({.userPinMaxTries = 3, .soPinMaxTries = 2});
    ASSERT_EQ(Initialize(), CKR_OK);
    session = OpenSession(token);
  }

  PinInfo Info() const {
    PinInfo info{};
    EXPECT_EQ(vendor().EP_GetPinInfo(SlotOf(token), &info), CKR_OK);
    return info;
  }

  CK_FLAGS CounterFlags() const { return TokenInfo(token).flags & kCounterFlags; }

  // Wrong logins until the token refuses even to check.
  void LockUserPin() {
    CK_RV rv = CKR_PIN_INCORRECT;
    for (int attempt = 0; attempt < 10 && rv == CKR_PIN_INCORRECT; ++attempt) rv = Login(session, CKU_USER, "wrong");
    ASSERT_EQ(rv, CKR_PIN_LOCKED);
    ASSERT_EQ(Info().userTriesLeft, 0);
  }

  tokenbed::Token token;
  CK_SESSION_HANDLE session = 0;
};

TEST_F(PinCounterTest, WrongPinsCountDownToALockThatEvenTheRightPinMeets) {
  struct Kind {
    CK_USER_TYPE userType;
    std::string rightPin;
    CK_BYTE PinInfo::*triesLeft;
    CK_FLAGS countLow;
    CK_FLAGS finalTry;
    CK_FLAGS locked;
  };
  struct Step {
    bool right;
    CK_RV expected;
    int triesLeft;
    CK_FLAGS flags;  // of the kind: 1 count low, 2 final try, 4 locked
  };
  const Kind kinds[] = {
      {CKU_USER, token.userPin, &PinInfo::userTriesLeft, CKF_USER_PIN_COUNT_LOW, CKF_USER_PIN_FINAL_TRY,
       CKF_USER_PIN_LOCKED},
      {CKU_SO, token.soPin, &PinInfo::soTriesLeft, CKF_SO_PIN_COUNT_LOW, CKF_SO_PIN_FINAL_TRY, CKF_SO_PIN_LOCKED},
  };
  const std::vector<Step> userSteps = {{false, CKR_PIN_INCORRECT, 2, 1}, {true, CKR_OK, 3, 0},
                                       {false, CKR_PIN_INCORRECT, 2, 1}, {false, CKR_PIN_INCORRECT, 1, 1 | 2},
                                       {false, CKR_PIN_INCORRECT, 0, 4}, {true, CKR_PIN_LOCKED, 0, 4}};
  const std::vector<Step> soSteps = {{false, CKR_PIN_INCORRECT, 1, 1 | 2}, {true, CKR_OK, 2, 0},
                                     {false, CKR_PIN_INCORRECT, 1, 1 | 2}, {false, CKR_PIN_INCORRECT, 0, 4},
                                     {false, CKR_PIN_LOCKED, 0, 4},         {true, CKR_PIN_LOCKED, 0, 4}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.userType == CKU_SO ? "SO PIN" : "user PIN");
    int stepNumber = 0;
    for (const Step& step : kind.userType == CKU_SO ? soSteps : userSteps) {
      SCOPED_TRACE(++stepNumber);
      EXPECT_EQ(Login(session, kind.userType, step.right ? kind.rightPin : "wrong pin"), step.expected);
      if (step.expected == CKR_OK) f().C_Logout(session);
      EXPECT_EQ(Info().*kind.triesLeft, step.triesLeft);
      const CK_FLAGS expected = ((step.flags & 1) ? kind.countLow : 0) | ((step.flags & 2) ? kind.finalTry : 0) |
                                ((step.flags & 4) ? kind.locked : 0);
      EXPECT_EQ(CounterFlags() & (kind.countLow | kind.finalTry | kind.locked), expected);
    }
  }
  const PinInfo info = Info();
  EXPECT_EQ(info.userMaxTries, 3);
  EXPECT_EQ(info.soMaxTries, 2);
}

TEST_F(PinCounterTest, InitPinUnlocksTheUserPin) {
  LockUserPin();
  ASSERT_EQ(Login(session, CKU_SO, token.soPin), CKR_OK);
  std::string newPin = "24681357";
  ASSERT_EQ(f().C_InitPIN(session, reinterpret_cast<CK_UTF8CHAR*>(newPin.data()), newPin.size()), CKR_OK);
  ASSERT_EQ(f().C_Logout(session), CKR_OK);
  EXPECT_EQ(Info().userTriesLeft, 3);
  EXPECT_EQ(CounterFlags(), 0u);
  EXPECT_EQ(Login(session, CKU_USER, newPin), CKR_OK);
}

TEST_F(PinCounterTest, PinChangeWithAWrongOldPinCostsATry) {
  std::string wrong = "wrong pin";
  std::string fresh = "13572468";
  EXPECT_EQ(f().C_SetPIN(session, reinterpret_cast<CK_UTF8CHAR*>(wrong.data()), wrong.size(),
                         reinterpret_cast<CK_UTF8CHAR*>(fresh.data()), fresh.size()),
            CKR_PIN_INCORRECT);
  EXPECT_EQ(Info().userTriesLeft, 2);

  ASSERT_EQ(Login(session, CKU_SO, token.soPin), CKR_OK);
  EXPECT_EQ(f().C_SetPIN(session, reinterpret_cast<CK_UTF8CHAR*>(wrong.data()), wrong.size(),
                         reinterpret_cast<CK_UTF8CHAR*>(fresh.data()), fresh.size()),
            CKR_PIN_INCORRECT);
  EXPECT_EQ(Info().soTriesLeft, 1);
  ASSERT_EQ(f().C_Logout(session), CKR_OK);

  LockUserPin();
  std::string right = token.userPin;
  EXPECT_EQ(f().C_SetPIN(session, reinterpret_cast<CK_UTF8CHAR*>(right.data()), right.size(),
                         reinterpret_cast<CK_UTF8CHAR*>(fresh.data()), fresh.size()),
            CKR_PIN_LOCKED);
}

TEST_F(PinCounterTest, LockOutlivesFinalizeAndTheProcess) {
  LockUserPin();
  ASSERT_EQ(f().C_Finalize(nullptr), CKR_OK);
  ASSERT_EQ(Initialize(), CKR_OK);
  session = OpenSession(token);
  EXPECT_EQ(Login(session, CKU_USER, token.userPin), CKR_PIN_LOCKED);
  EXPECT_EQ(CounterFlags(), static_cast<CK_FLAGS>(CKF_USER_PIN_LOCKED));
  const auto tries = bed.PinTries(token.serial);
  EXPECT_EQ(tries.user, (tokenbed::PinCounter{3, 0}));
  EXPECT_EQ(tries.so, (tokenbed::PinCounter{2, 2}));
}

TEST_F(PinCounterTest, InitTokenStartsTheTokenAfresh) {
  const CK_SLOT_ID slot = SlotOf(token);
  ASSERT_EQ(vendor().EP_setTokenName(slot, kSetTokenNameMode, 0, 0, "Renamed"), CKR_OK);
  LockUserPin();
  ASSERT_EQ(f().C_CloseAllSessions(slot), CKR_OK);

  CK_UTF8CHAR label[32];
  tokenbed::PadField(label, "Fresh");
  std::string soPin = token.soPin;
  std::string wrong = "wrong pin";
  EXPECT_EQ(f().C_InitToken(slot, reinterpret_cast<CK_UTF8CHAR*>(wrong.data()), wrong.size(), label),
            CKR_PIN_INCORRECT);
  EXPECT_EQ(Info().soTriesLeft, 1);
  ASSERT_EQ(f().C_InitToken(slot, reinterpret_cast<CK_UTF8CHAR*>(soPin.data()), soPin.size(), label), CKR_OK);

  EXPECT_EQ(tokenbed::TrimmedField(TokenInfo(token).label), "Fresh");
  const PinInfo info = Info();
  EXPECT_EQ(info.userTriesLeft, 3);
  EXPECT_EQ(info.soTriesLeft, 2);
  EXPECT_TRUE(bed.FindBySerial(token.serial));
  EXPECT_EQ(bed.FindBySerial(token.serial)->label, "Fresh");
}

TEST_F(PinCounterTest, TriesVariablesGiveTheCountersOfATokenWithoutRecord) {
  ASSERT_EQ(f().C_Finalize(nullptr), CKR_OK);
  std::filesystem::remove(bed.stateFolder() / "tokens.json");
  struct Case {
    const char* userTries;
    const char* soTries;
    int expectedUser;
    int expectedSo;
  };
  const Case cases[] = {{"4", "6", 4, 6}, {"0", "256", tokenbed::kDefaultPinTries, tokenbed::kDefaultPinTries},
                        {"x", "", tokenbed::kDefaultPinTries, tokenbed::kDefaultPinTries}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.userTries) + "/" + c.soTries);
    testing_support::ScopedEnv user(tokenbed::kUserPinTriesVariable, c.userTries);
    testing_support::ScopedEnv so(tokenbed::kSoPinTriesVariable, c.soTries);
    ASSERT_EQ(Initialize(), CKR_OK);
    const PinInfo info = Info();
    EXPECT_EQ(info.userMaxTries, c.expectedUser);
    EXPECT_EQ(info.userTriesLeft, c.expectedUser);
    EXPECT_EQ(info.soMaxTries, c.expectedSo);
    ASSERT_EQ(f().C_Finalize(nullptr), CKR_OK);
  }
}

}  // namespace
