#include "core/des3.h"

#include <algorithm>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "core/log.h"
#include "platform/install_settings.h"

namespace {

ossl::CipherCtx MakeContext(const unsigned char* key16, int encrypt) {
  ossl::CipherCtx ctx(EVP_CIPHER_CTX_new());
  ossl::Cipher cipher(EVP_CIPHER_fetch(nullptr, "DES-EDE-ECB", nullptr));
  if (!ctx || !cipher || EVP_CipherInit_ex2(ctx.get(), cipher.get(), key16, nullptr, encrypt, nullptr) != 1) {
    return nullptr;
  }
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  return ctx;
}

}  // namespace

bool Des3SetKey2(Des3Schedule& schedule, const unsigned char* k1, const unsigned char* k2) {
  unsigned char key[16];
  std::copy(k1, k1 + 8, key);
  std::copy(k2, k2 + 8, key + 8);
  schedule.encrypt = MakeContext(key, 1);
  schedule.decrypt = MakeContext(key, 0);
  OPENSSL_cleanse(key, sizeof key);
  return schedule.encrypt && schedule.decrypt;
}

bool Des3EcbCryptBlock(Des3Schedule& schedule, const unsigned char* in, unsigned char* out, int mode) {
  EVP_CIPHER_CTX* ctx = (mode == kDes3Encrypt ? schedule.encrypt : schedule.decrypt).get();
  int written = 0;
  return ctx && EVP_CipherUpdate(ctx, out, &written, in, 8) == 1 && written == 8;
}

bool Des3EcbCryptBuffer(Des3Schedule& schedule, std::string& data, int mode) {
  if (data.size() % 8 != 0) return false;
  auto* bytes = reinterpret_cast<unsigned char*>(data.data());
  for (std::size_t i = 0; i < data.size(); i += 8) {
    if (!Des3EcbCryptBlock(schedule, bytes + i, bytes + i, mode)) return false;
  }
  return true;
}

bool Des3SetSharedKey(Des3Schedule& schedule) {
  std::string k1 = install::Get(install::kDes3KeyHalf1);
  std::string k2 = install::Get(install::kDes3KeyHalf2);
  bool ok = k1.size() == 8 && k2.size() == 8;
  if (!ok) {
    WriteLog("The shared triple-DES key is not configured (Des3KeyHalf1, Des3KeyHalf2).");
  } else {
    ok = Des3SetKey2(schedule, reinterpret_cast<const unsigned char*>(k1.data()),
                     reinterpret_cast<const unsigned char*>(k2.data()));
  }
  OPENSSL_cleanse(k1.data(), k1.size());
  OPENSSL_cleanse(k2.data(), k2.size());
  return ok;
}
