/*
 * Builds the reset challenge: the serial and the clock's low 32 bits are joined by "#", the CRC-32
 * is appended least significant byte first, and the text is padded to a multiple of 8, enciphered
 * with the shared key and base64-encoded.
 */
#include "core/unlock_challenge.h"

#include <cstdint>
#include <cstdio>

#include "core/base64.h"
#include "core/clock.h"
#include "core/crc32.h"
#include "core/des3.h"
#include "platform/text_convert.h"

std::wstring MakeUnlockChallenge(std::wstring_view tokenSerial) {
  const std::time_t now = CurrentTime();
  if (now == static_cast<std::time_t>(-1)) return {};

  // "%ld" of the original takes the low 32 bits of the time as a signed number.
  const auto low32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(now));
  std::string plain = WideToUtf8(tokenSerial) + "#" + std::to_string(low32);
  // Crc32 takes a 16-bit length, so longer text is refused rather than truncated.
  if (plain.size() > 0xFFFF) return {};

  const std::uint32_t crc = Crc32(static_cast<std::uint16_t>(plain.size()),
                                  reinterpret_cast<const unsigned char*>(plain.data()));
  for (int shift = 0; shift < 32; shift += 8) plain += static_cast<char>((crc >> shift) & 0xFF);
  // The pad is always 1 to 8 bytes. A length of 21 gets 3 bytes of value 3, and a length already a
  // multiple of 8 gets a full block of eight 8s.
  const std::size_t pad = 8 - plain.size() % 8;
  plain.append(pad, static_cast<char>(pad));

  Des3Schedule schedule;
  if (!Des3SetSharedKey(schedule) || !Des3EcbCryptBuffer(schedule, plain, kDes3Encrypt)) return {};
  const std::string encoded = Base64EncodeStd(plain);
  // The base64 output is ASCII, so widening each char keeps the text.
  return std::wstring(encoded.begin(), encoded.end());
}
