/*
 * Decodes base64, deciphers it block by block with a two-key triple-DES schedule, removes as many
 * trailing bytes as the last byte counts, and re-encodes the rest as base64.
 */
#include "core/tdes_base64.h"

#include <openssl/crypto.h>

#include "core/base64.h"
#include "core/des3.h"

std::wstring TdesDecryptBase64(std::wstring_view cipherBase64, std::string_view key16) {
  std::string data = Base64DecodeAny(cipherBase64);
  if (data.empty() || data.size() % 8 != 0 || key16.size() != 16) return {};

  Des3Schedule schedule;
  const auto* key = reinterpret_cast<const unsigned char*>(key16.data());
  std::wstring result;
  if (Des3SetKey2(schedule, key, key + 8) && Des3EcbCryptBuffer(schedule, data, 1)) {
    const auto pad = static_cast<unsigned char>(data.back());
    if (pad >= 1 && pad <= 8) result = BinaryToBase64W(data.data(), data.size() - pad);
  }
  // The decoded buffer holds plaintext after deciphering, so it is wiped on every path before
  // returning.
  OPENSSL_cleanse(data.data(), data.size());
  return result;
}
