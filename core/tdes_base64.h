#pragma once

#include <string>
#include <string_view>

// Deciphers a key backup wrapped with a 16-character triple-DES key (characters 0-7 are K1, 8-15 K2):
// any-format base64 in, line-broken base64 of the plaintext out, its last byte p (1 to 8) naming the
// pad bytes dropped. Empty when the text decodes to nothing, its length is not a multiple of 8, the key
// is not 16 characters, or the pad byte is out of range.
std::wstring TdesDecryptBase64(std::wstring_view cipherBase64, std::string_view key16);
