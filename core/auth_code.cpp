#include "core/auth_code.h"

#include <algorithm>
#include <cwctype>

#include <openssl/crypto.h>

#include "core/md5.h"
#include "platform/install_settings.h"
#include "platform/text_convert.h"

std::wstring MakeAuthenticationCode(std::wstring_view tokenSerial) {
  std::string secret = install::Get(install::kServiceSecret);
  std::string text = WideToUtf8(tokenSerial) + install::Get(install::kServiceAccountLabel) + secret;
  Cmd5Capi md5;
  std::wstring code = md5.Digest(text);
  OPENSSL_cleanse(secret.data(), secret.size());
  OPENSSL_cleanse(text.data(), text.size());
  std::transform(code.begin(), code.end(), code.begin(), [](wchar_t c) { return std::towupper(c); });
  return code;
}
