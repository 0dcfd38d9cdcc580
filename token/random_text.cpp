#include "token/random_text.h"

#include <cstdio>
#include <stdexcept>

#include <openssl/rand.h>

namespace {

unsigned char RandomByte() {
  unsigned char byte = 0;
  if (RAND_bytes(&byte, 1) != 1) throw std::runtime_error("the random generator failed");
  return byte;
}

}  // namespace

void MakeRandomDigits(std::wstring& buffer) {
  for (int i = 0; i < 6; ++i) {
    unsigned char byte = RandomByte();
    while (byte >= 250) byte = RandomByte();  // 250 = 25 * 10: every digit equally likely
    buffer += static_cast<wchar_t>(L'0' + byte % 10);
  }
}

void AppendRandomHex(std::string& buffer, int n) {
  for (int i = 0; i < n / 2; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", RandomByte());
    buffer += two;
  }
}
