#pragma once

#include <string>

// Key pairs on the token through the key-container provider (token/key_container.h). Both ask for the
// user PIN through the installed prompt when the session is not logged in.

// Makes an RSA key pair of 1024 or 2048 bits in a new container; its name, or empty text on any
// failure (logged: "Invalid keySize. keySize= 0x%08X", "CryptAcquireContext failed. GetLastError= 0x%08X",
// "CryptGenKey failed. GetLastError= 0x%08X").
std::wstring CspGenerateKeyPair(int keySize);

// Imports an RSA private key given as PKCS#8 PrivateKeyInfo in base64 (any of the platform's base64
// forms) as private and public key objects of a new container. Results: 0 imported, container name set;
// 1 the text gives no RSA key; 2 no new container (no session or no login); 3 the token refused the
// import; 100 an exception, its text as "Exception: %s" in errorText. The container name stays empty
// unless 0 comes back.
int CspImportPkcs8Key(const std::wstring& pkcs8Base64, std::wstring& containerName, std::wstring& errorText);

// The DER SubjectPublicKeyInfo of the key in a container of the token now; empty when the token holds
// no such container or its key cannot be read (logged). Asks for the user PIN as above.
std::string CspContainerPublicKey(const std::wstring& containerName);

// The DER SubjectPublicKeyInfo of the RSA key in a PKCS#8 PrivateKeyInfo text (base64); empty for
// anything else.
std::string Pkcs8PublicKey(const std::wstring& pkcs8Base64);
