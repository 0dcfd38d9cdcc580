#pragma once

#include <string>

// Random texts from OpenSSL's generator, appended to what the buffer holds.

// Six decimal digits (the confirmation code of a certificate deletion).
void MakeRandomDigits(std::wstring& buffer);

// n / 2 random bytes as lower-case hex ("%02x" each).
void AppendRandomHex(std::string& buffer, int n);
