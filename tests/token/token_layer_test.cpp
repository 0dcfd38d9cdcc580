#include "tests/token/token_layer_test.h"

#include <openssl/rsa.h>

#include "core/log.h"
#include "platform/openssl_handles.h"
#include "platform/text_convert.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/user_pin_prompt.h"
#include "tests/support/test_log.h"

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

std::string TokenLayerTest::LogText() const { return testing_support::TodayLogText(); }

int TokenLayerTest::LogCount(const std::string& text) const { return testing_support::CountInLog(text); }

void LoggedInTokenTest::SetUp() {
  token = bed.CreateToken();
  LoadAndOpenSession();
  ASSERT_EQ(P11LoginUser(Utf8ToWide(token.userPin)), CKR_OK);
}

std::string RecoverSignedData(EVP_PKEY* publicKey, const std::string& signature) {
  const ossl::PKeyCtx ctx(EVP_PKEY_CTX_new(publicKey, nullptr));
  std::string data(static_cast<std::size_t>(EVP_PKEY_get_size(publicKey)), '\0');
  std::size_t length = data.size();
  if (!ctx || EVP_PKEY_verify_recover_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_verify_recover(ctx.get(), reinterpret_cast<unsigned char*>(data.data()), &length,
                              reinterpret_cast<const unsigned char*>(signature.data()), signature.size()) != 1) {
    return {};
  }
  data.resize(length);
  return data;
}
