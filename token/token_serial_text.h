#pragma once

#include <string>

#include <p11-kit/pkcs11.h>

// The token serial as the service knows it: the serial field's first 16 characters, blanks trimmed
// at both ends.
std::wstring TokenSerialText(const CK_CHAR (&serialNumber)[16]);
