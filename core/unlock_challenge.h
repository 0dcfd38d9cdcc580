#pragma once

#include <string>
#include <string_view>

// The offline PIN-reset challenge the holder reads out: "<serial>#<time>", its CRC-32 (4 bytes, least
// significant first) and 1 to 8 pad bytes of value n, enciphered with the shared triple-DES key and
// encoded as base64 without line breaks. Empty when the clock or the key is unavailable.
std::wstring MakeUnlockChallenge(std::wstring_view tokenSerial);
