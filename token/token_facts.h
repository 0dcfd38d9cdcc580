#pragma once

#include <optional>
#include <string>

#include <p11-kit/pkcs11.h>

// The token's label as its holder named it: the 32-byte field without its trailing blanks (the first
// byte always stays, so a label of blanks reads as one blank), up to a zero byte, read as UTF-8.
std::wstring TokenLabelText(const CK_UTF8CHAR (&label)[32]);

// The facts of the token information page, as the page shows them.
struct TokenFacts {
  std::wstring label;
  std::wstring serial;
  // Public and private memory added up; empty when the token does not report either of the two.
  std::wstring totalMemory;
  std::wstring freeMemory;
  std::wstring maxPinLength;
  std::wstring minPinLength;
  std::wstring hardwareVersion;  // "major.minor"
  std::wstring firmwareVersion;
};

TokenFacts FormTokenFacts(const CK_TOKEN_INFO& info);

// The facts of the token in the first slot; nothing when its information cannot be read (logged).
std::optional<TokenFacts> ReadTokenFacts();
