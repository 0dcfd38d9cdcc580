#pragma once

#include <filesystem>
#include <optional>

#include <p11-kit/pkcs11.h>

#include "testbed/token/common/rsa_key_values.h"

// RSA key pairs handed out again instead of generated. Generating a key is the costliest thing a test's
// run does, and a test that runs a flow many times, each time on a fresh copy of one token, needs new
// keys on its token, not keys never seen before. KW_TOKEN_KEY_POOL=<folder> turns the pool on: a few
// keys of each size kept there (made when first due) and handed out in turn, across loads of the module
// and processes; unset, every key pair is generated. Never for the demo or a holder's token.
namespace tokenmodule {

class KeyPool {
 public:
  // The pool the environment names; none when it names no folder.
  static std::optional<KeyPool> FromEnvironment();

  // The values of the next key of that many bits; none when none can be made or read.
  std::optional<tokenbed::RsaKeyValues> Next(CK_ULONG bits) const;

 private:
  explicit KeyPool(std::filesystem::path folder) : m_folder(std::move(folder)) {}

  std::filesystem::path m_folder;
};

}  // namespace tokenmodule
