#pragma once

#include <string>
#include <string_view>

#include "platform/openssl_handles.h"

// Two-key triple-DES (K1, K2, K1) in ECB mode, one 8-byte block per call. The key is shared by the
// language files, the offline PIN-reset challenge, the PINs the service sends and key backups.
struct Des3Schedule {
  ossl::CipherCtx encrypt;
  ossl::CipherCtx decrypt;
};

inline constexpr int kDes3Encrypt = 0;  // any other mode deciphers

// Builds both directions of the schedule from two 8-byte halves (parity bits are ignored).
// Returns false when the cipher is not available.
bool Des3SetKey2(Des3Schedule& schedule, const unsigned char* k1, const unsigned char* k2);

// Enciphers (mode 0) or deciphers (any other mode) one block; false when the schedule is not set.
bool Des3EcbCryptBlock(Des3Schedule& schedule, const unsigned char* in, unsigned char* out, int mode);

// Every whole block of the data in place; false when the length is not a multiple of 8.
bool Des3EcbCryptBuffer(Des3Schedule& schedule, std::string& data, int mode);

// The installation's shared key ("Des3KeyHalf1" and "Des3KeyHalf2", 8 characters each).
// Returns false and logs when the settings are missing or malformed.
bool Des3SetSharedKey(Des3Schedule& schedule);
