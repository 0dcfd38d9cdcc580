#pragma once

#include <string>

// A key pair made in software, so that the service can keep an enciphered copy (a key backup) before
// the key goes onto the token.

// Makes an RSA key of 1024 or 2048 bits and writes it as PKCS#8 PrivateKeyInfo (rsaEncryption) in
// line-broken base64. Results: 0 done; 1 size not 1024 or 2048; 2 no key context; 3 key generation
// failed; 6 export failed; 100 an exception, its text as "Exception: %s" in errorText.
int CspGenerateSoftwareKeyPkcs8(int keySize, std::wstring& pkcs8Base64, std::wstring& errorText);
