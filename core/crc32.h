#pragma once

#include <cstdint>

// Reflected CRC-32 (polynomial 0xEDB88320, preset 0xFFFFFFFF) without the final inversion:
// the complement of the usual CRC-32. Over "abc" it is 0xCADBBE3D.
std::uint32_t Crc32(std::uint16_t length, const unsigned char* bytes);
