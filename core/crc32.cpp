#include "core/crc32.h"

std::uint32_t Crc32(std::uint16_t length, const unsigned char* bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint16_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}
