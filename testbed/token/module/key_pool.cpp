#include "testbed/token/module/key_pool.h"

#include <openssl/rsa.h>

#include <sstream>
#include <string>

#include "platform/openssl_handles.h"
#include "testbed/token/common/bed_environment.h"
#include "testbed/token/common/hex_text.h"
#include "testbed/token/common/locked_file.h"

namespace tokenmodule {
namespace {

constexpr char kKeyPoolVariable[] = "KW_TOKEN_KEY_POOL";
constexpr unsigned kKeysOfASize = 8;

// A key's values kept as hex lines in the pool's file, read back without a decoder of keys.
std::string KeyText(const tokenbed::RsaKeyValues& values) {
  std::string text;
  for (const std::string* value : {&values.modulus, &values.publicExponent, &values.privateExponent, &values.prime1,
                                   &values.prime2, &values.exponent1, &values.exponent2, &values.coefficient}) {
    text += tokenbed::HexEncode(*value) + '\n';
  }
  return text;
}

std::optional<tokenbed::RsaKeyValues> KeyFromText(const std::string& text) {
  tokenbed::RsaKeyValues values;
  std::istringstream lines(text);
  for (std::string* value : {&values.modulus, &values.publicExponent, &values.privateExponent, &values.prime1,
                             &values.prime2, &values.exponent1, &values.exponent2, &values.coefficient}) {
    std::string line;
    if (!std::getline(lines, line)) return std::nullopt;
    const std::optional<std::string> bytes = tokenbed::HexDecode(line);
    if (!bytes || bytes->empty()) return std::nullopt;
    *value = *bytes;
  }
  return values;
}

}  // namespace

std::optional<KeyPool> KeyPool::FromEnvironment() {
  const std::optional<std::filesystem::path> folder = tokenbed::PathFromEnv(kKeyPoolVariable);
  if (!folder) return std::nullopt;
  return KeyPool(*folder);
}

std::optional<tokenbed::RsaKeyValues> KeyPool::Next(CK_ULONG bits) const {
  try {
    std::filesystem::create_directories(m_folder);
    const std::filesystem::path turn = m_folder / ("rsa-" + std::to_string(bits) + ".next");
    const tokenbed::FileLock lock(turn);
    const std::string last = tokenbed::ReadFileIfExists(turn).value_or("0");
    const unsigned index = static_cast<unsigned>(std::stoul(last.empty() ? "0" : last)) % kKeysOfASize;
    tokenbed::ReplaceFile(turn, std::to_string(index + 1));
    const std::filesystem::path file = m_folder / ("rsa-" + std::to_string(bits) + "-" + std::to_string(index));
    if (const std::optional<std::string> text = tokenbed::ReadFileIfExists(file)) return KeyFromText(*text);
    const ossl::PKey made(EVP_RSA_gen(static_cast<unsigned>(bits)));
    if (!made) return std::nullopt;
    tokenbed::RsaKeyValues values = tokenbed::RsaValuesOf(made.get());
    tokenbed::ReplaceFile(file, KeyText(values));
    return values;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace tokenmodule
