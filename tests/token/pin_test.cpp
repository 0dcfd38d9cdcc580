/*
 * Tests the PKCS#11 PIN operations (user login, user PIN change, user PIN reset through the SO, SO
 * PIN change, deliberate user PIN locking) and the token rename and PIN counter calls against a
 * test-bed token. Each test checks the returned code, the session state and the log text.
 * PinTest::Start creates the token from a spec and only then loads the module and opens the
 * session, so every P11 call in a test must follow Start. bed.InjectFailure makes a named call
 * return a chosen code, which reaches branches the test-bed token would not take on its own.
 * RandomTextTest checks the random digit and hex helpers apart from any token.
 */
#include <algorithm>
#include <cwctype>

#include "platform/text_convert.h"
#include "tests/token/token_layer_test.h"
#include "token/cryptoki.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/random_text.h"

namespace {

// The bed keeps PINs as UTF-8 while the P11 calls take wide strings, so every bed PIN goes through
// this conversion.
std::wstring Wide(const std::string& utf8) { return Utf8ToWide(utf8); }

class PinTest : public TokenLayerTest {
 protected:
  void Start(const tokenbed::TokenSpec& wanted = {}) {
    token = bed.CreateToken(wanted);
    LoadAndOpenSession();
  }
  // If GetSessionInfo fails, the test is marked failed but the zero-initialised state is still
  // returned, and the comparison that follows fails as well.
  CK_STATE SessionState() const {
    CK_SESSION_INFO info{};
    EXPECT_TRUE(p11::GetSessionInfo(g_hSession, info).ok());
    return info.state;
  }
  tokenbed::Token token;
};

TEST_F(PinTest, LoginPaths) {
  Start();
  EXPECT_EQ(P11LoginUser(L"00000000"), CKR_PIN_INCORRECT);
  // 0x000000A0 is CKR_PIN_INCORRECT; P11LoginUser logs the failure and also returns that code.
  EXPECT_EQ(LogCount("C_Login failed. rv= 0x000000A0"), 1);
  EXPECT_EQ(P11LoginUser(Wide(token.userPin)), CKR_OK);
  EXPECT_EQ(SessionState(), CKS_RW_USER_FUNCTIONS);

  // A login already in place counts as success: the injected code makes P11LoginUser return CKR_OK
  // and log the code name once.
  bed.InjectFailure({.call = "C_Login", .code = CKR_USER_ALREADY_LOGGED_IN});
  EXPECT_EQ(P11LoginUser(Wide(token.userPin)), CKR_OK);
  EXPECT_EQ(LogCount("CKR_USER_ALREADY_LOGGED_IN"), 1);

  // P11Logout reports success as 1, unlike the CK_RV results of the login calls.
  EXPECT_EQ(P11Logout(), 1);
  EXPECT_EQ(SessionState(), CKS_RW_PUBLIC_SESSION);
}

TEST_F(PinTest, PinsSetByOneOperationLogInThroughAnother) {
  Start();
  // A non-ASCII PIN checks that change and login turn a wide PIN into the same token bytes.
  const std::wstring changed = L"Mật khẩu-1";
  EXPECT_EQ(P11ChangeUserPin(L"wrong-old", changed), CKR_PIN_INCORRECT);
  EXPECT_EQ(LogCount("C_SetPIN failed. rv= 0x000000A0"), 1);
  ASSERT_EQ(P11ChangeUserPin(Wide(token.userPin), changed), CKR_OK);
  EXPECT_EQ(P11LoginUser(Wide(token.userPin)), CKR_PIN_INCORRECT);
  EXPECT_EQ(P11LoginUser(changed), CKR_OK);

  const std::wstring reset = L"Đặt lại-2";
  // A reset logs in as SO first, so a wrong SO PIN fails at that login, as the CKU_SO log line
  // shows.
  EXPECT_EQ(P11ResetUserPin(L"wrong-so", reset), CKR_PIN_INCORRECT);
  EXPECT_EQ(LogCount("C_Login CKU_SO failed. rv= 0x000000A0"), 1);
  ASSERT_EQ(P11ResetUserPin(Wide(token.soPin), reset), CKR_OK);
  EXPECT_EQ(SessionState(), CKS_RW_SO_FUNCTIONS);  // the SO stays logged in
  EXPECT_EQ(P11LoginUser(reset), CKR_OK);
}

TEST_F(PinTest, SoPinChangeWhileTheUserIsLoggedIn) {
  Start();
  ASSERT_EQ(P11LoginUser(Wide(token.userPin)), CKR_OK);
  // The SO PIN changes although the user is logged in, and the session then holds the SO state in
  // place of the user state.
  ASSERT_EQ(P11ChangeSoPin(Wide(token.soPin), L"SO-mới-1"), CKR_OK);
  EXPECT_EQ(SessionState(), CKS_RW_SO_FUNCTIONS);
  // The old SO PIN no longer opens the SO login that a reset needs.
  EXPECT_EQ(P11ResetUserPin(Wide(token.soPin), L"12345678"), CKR_PIN_INCORRECT);
  EXPECT_EQ(P11ResetUserPin(L"SO-mới-1", L"12345678"), CKR_OK);
}

TEST_F(PinTest, SoLoginReportingSomeoneLoggedInIsRetriedOnce) {
  Start();
  // One injected "already logged in" on the SO login is retried once and the change succeeds; with
  // times = 2 the retry fails too, its code is returned, and only that last failure is logged.
  bed.InjectFailure({.call = "C_Login", .code = CKR_USER_ALREADY_LOGGED_IN});
  EXPECT_EQ(P11ChangeSoPin(Wide(token.soPin), L"87654320"), CKR_OK);

  bed.InjectFailure({.call = "C_Login", .code = CKR_USER_ALREADY_LOGGED_IN, .times = 2});
  EXPECT_EQ(P11ChangeSoPin(L"87654320", L"87654321"), CKR_USER_ALREADY_LOGGED_IN);
  EXPECT_EQ(LogCount("C_Login CKU_SO failed. rv= 0x00000100"), 1);
}

TEST_F(PinTest, LockStopsWhenTheTokenLocksThePin) {
  Start({.userPinMaxTries = 3});
  // With 3 tries the lock makes three incorrect logins (0xA0) and stops at the first
  // CKR_PIN_LOCKED (0xA4).
  P11LockUserPin();
  EXPECT_EQ(LogCount("C_Login failed. rv= 0x000000A0"), 3);
  EXPECT_EQ(LogCount("C_Login failed. rv= 0x000000A4"), 1);
  EXPECT_EQ(bed.PinTries(token.serial).user.triesLeft, 0);
  EXPECT_EQ(P11LoginUser(Wide(token.userPin)), CKR_PIN_LOCKED);
}

TEST_F(PinTest, LockTriesAFreshPinWhenTheRandomOneWasRight) {
  Start({.userPinMaxTries = 3});
  // The injected CKR_OK makes one random PIN appear right; the lock logs that attempt as no
  // failure and goes on with fresh PINs, so the counts match the plain case.
  bed.InjectFailure({.call = "C_Login", .code = CKR_OK});
  P11LockUserPin();
  EXPECT_EQ(LogCount("C_Login failed. rv= 0x000000A0"), 3);
  EXPECT_EQ(LogCount("C_Login failed. rv= 0x000000A4"), 1);
}

TEST_F(PinTest, LockGivesUpOnATokenThatNeverLocks) {
  Start({.userPinMaxTries = 4});
  // Every login here answers CKR_PIN_INCORRECT, so the lock gives up after the maximum tries plus
  // five more: 4 + 5 = 9 attempts, named in the log.
  bed.InjectFailure({.call = "C_Login", .code = CKR_PIN_INCORRECT, .times = 0});
  P11LockUserPin();
  EXPECT_EQ(LogCount("C_Login failed. rv= 0x000000A0"), 4 + 5);
  EXPECT_EQ(LogCount("The user PIN did not lock after 9 login attempts"), 1);
}

TEST_F(PinTest, RenameAndPinCountersThroughTheVendorList) {
  Start({.userPinMaxTries = 3, .soPinMaxTries = 5});
  // P11SetTokenName and P11GetTokenInfo report success as 1; the label comes back blank-padded and
  // is trimmed.
  ASSERT_EQ(P11SetTokenName(L"Token của tôi"), 1);
  CK_TOKEN_INFO info{};
  ASSERT_EQ(P11GetTokenInfo(&info), 1);
  EXPECT_EQ(TrimPaddedField(info.label), "Token của tôi");
  EXPECT_EQ(P11SetTokenName(std::wstring(33, L'x')), 0);  // longer than the label field
  // The vendor call's 0x00000007 is CKR_ARGUMENTS_BAD; P11SetTokenName then returns 0.
  EXPECT_EQ(LogCount("EP_setTokenName failed. rv= 0x00000007"), 1);

  // One wrong user login takes the user counter from 3 to 2 and leaves the SO counter at its
  // maximum of 5.
  EXPECT_EQ(P11LoginUser(L"wrong"), CKR_PIN_INCORRECT);
  CK_BYTE soMax = 0, soLeft = 0, userMax = 0, userLeft = 0;
  ASSERT_EQ(P11GetPinInfo(soMax, soLeft, userMax, userLeft), CKR_OK);
  EXPECT_EQ(soMax, 5);
  EXPECT_EQ(soLeft, 5);
  EXPECT_EQ(userMax, 3);
  EXPECT_EQ(userLeft, 2);

  bed.InjectFailure({.call = "EP_GetPinInfo", .code = CKR_DEVICE_ERROR});
  // On a failed vendor call the four outputs must keep their values, checked as the sum 11 + 12 +
  // 13 + 14 = 50.
  CK_BYTE untouched[4] = {11, 12, 13, 14};
  EXPECT_EQ(P11GetPinInfo(untouched[0], untouched[1], untouched[2], untouched[3]), CKR_DEVICE_ERROR);
  EXPECT_EQ(LogCount("EP_GetPinInfo failed. rv= 0x00000030"), 1);
  EXPECT_EQ(untouched[0] + untouched[1] + untouched[2] + untouched[3], 11 + 12 + 13 + 14);
}

// MakeRandomDigits appends six digits: "code " has 5 characters, so the result has 11.
// AppendRandomHex appends the asked count of lowercase hex digits after any existing text, and two
// draws of 8 should differ.
TEST(RandomTextTest, AppendsDigitsAndHex) {
  std::wstring code = L"code ";
  MakeRandomDigits(code);
  ASSERT_EQ(code.size(), 11u);
  EXPECT_TRUE(std::all_of(code.begin() + 5, code.end(), [](wchar_t c) { return std::iswdigit(c); }));

  std::string first = "x";
  std::string second;
  AppendRandomHex(first, 8);
  AppendRandomHex(second, 8);
  ASSERT_EQ(first.size(), 9u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef", 1), std::string::npos);
  EXPECT_NE(first.substr(1), second);
}

}  // namespace
