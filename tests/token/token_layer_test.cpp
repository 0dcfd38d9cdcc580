#include "tests/token/token_layer_test.h"

#include "core/log.h"
#include "platform/text_convert.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/user_pin_prompt.h"

TokenLayerTest::TokenLayerTest() { tokenbed::TokenBed::UseModule(environment); }

TokenLayerTest::~TokenLayerTest() {
  SetUserPinPrompt({});
  P11Finalize();
  P11UnloadModule();
}

void TokenLayerTest::LoadAndOpenSession() {
  ASSERT_EQ(P11LoadModule(), 1);
  ASSERT_EQ(P11OpenSession(), 0);
}

std::string TokenLayerTest::LogText() const {
  const std::string path = CurrentLogFilePath();
  return path.empty() || !std::filesystem::exists(path) ? std::string() : testing_support::ReadFile(path);
}

int TokenLayerTest::LogCount(const std::string& text) const {
  const std::string log = LogText();
  int count = 0;
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
  return count;
}

void LoggedInTokenTest::SetUp() {
  token = bed.CreateToken();
  LoadAndOpenSession();
  ASSERT_EQ(P11LoginUser(Utf8ToWide(token.userPin)), CKR_OK);
}
