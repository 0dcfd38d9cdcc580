/*
 * Checks values sent to the service: MD5 digests, and the authentication code made from a serial,
 * the test account label and the service secret. It also checks the client info JSON and the
 * request and customer types in both directions.
 */
#include <gtest/gtest.h>

#include "core/auth_code.h"
#include "core/client_info.h"
#include "core/md5.h"
#include "core/service_enums.h"
#include "tests/support/test_settings.h"

namespace {

TEST(Md5Test, DigestsAsLowerCaseHex) {
  Cmd5Capi md5;
  // These are the published MD5 test vectors. Digest gives lowercase hex.
  EXPECT_EQ(md5.Digest(""), L"d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5.Digest("abc"), L"900150983cd24fb0d6963f7d28e17f72");
}

TEST(AuthenticationCodeTest, UpperCaseMd5OfSerialLabelAndSecret) {
  testing_support::TestEnvironment env;
  Cmd5Capi md5;
  std::wstring expected = md5.Digest(std::string("0A1B2C3D4E5F6071") + testing_support::kTestAccountLabel +
                                     testing_support::kTestServiceSecret);
  for (auto& c : expected) c = static_cast<wchar_t>(std::towupper(c));
  EXPECT_EQ(MakeAuthenticationCode(L"0A1B2C3D4E5F6071"), expected);
  EXPECT_EQ(expected.size(), 32u);
}

TEST(ClientInfoTest, ExactCompactJson) {
  EXPECT_EQ(GetClientInfoJson(), LR"({"version":"HARD_TOKEN_ZEL_V1","releaseDt":"230505"})");
}

TEST(RequestTypeTest, TextsBothWays) {
  const wchar_t* names[] = {L"INITIALIZE", L"PERMANENT_INITIALZED", L"LOCK", L"UNLOCK", L"CHANGE_SOPIN",
                            L"LOST", L"RE_OPERATION", L"DELETE_REVOKED_CERT", L"ISSUE", L"RENEWAL",
                            L"CHANGE_INFO", L"REISSUE", L"COMPENSATION", L"REVOKE"};
  // The 14 names are listed in enum order, so each index maps both ways.
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(RequestTypeFromText(names[i]), i);
    EXPECT_EQ(RequestTypeToText(i), names[i]);
  }
  // Matching ignores case, but the spelling must be the listed one. Any other text gives
  // UNKNOWN_REQUEST_TYPE.
  EXPECT_EQ(RequestTypeFromText(L"lOcK"), LOCK);
  EXPECT_EQ(RequestTypeFromText(L"PERMANENT_INITIALIZED"), UNKNOWN_REQUEST_TYPE);
  EXPECT_EQ(RequestTypeFromText(L""), UNKNOWN_REQUEST_TYPE);
  // Numbers outside 0 to 13 give empty text.
  EXPECT_EQ(RequestTypeToText(14), L"");
  EXPECT_EQ(RequestTypeToText(-1), L"");
}

TEST(CustomerTypeTest, UnknownTextsAreEnterprise) {
  // Matching ignores case, and empty or unknown text falls to ENTERPRISE.
  EXPECT_EQ(CustomerTypeFromText(L"personal"), PERSONAL);
  EXPECT_EQ(CustomerTypeFromText(L"STAFF"), STAFF);
  EXPECT_EQ(CustomerTypeFromText(L"ENTERPRISE"), ENTERPRISE);
  EXPECT_EQ(CustomerTypeFromText(L""), ENTERPRISE);
  EXPECT_EQ(CustomerTypeFromText(L"other"), ENTERPRISE);
}

TEST(CustomerTypeTest, NamesReadBackAndUnknownNumbersAreEnterprise) {
  for (const CustomerType type : {PERSONAL, ENTERPRISE, STAFF}) {
    EXPECT_EQ(CustomerTypeFromText(CustomerTypeToText(type)), type);
  }
  EXPECT_EQ(CustomerTypeToText(STAFF), L"STAFF");
  // Numbers out of range name ENTERPRISE, while request types give empty text.
  EXPECT_EQ(CustomerTypeToText(3), L"ENTERPRISE");
  EXPECT_EQ(CustomerTypeToText(-1), L"ENTERPRISE");
}

}  // namespace
