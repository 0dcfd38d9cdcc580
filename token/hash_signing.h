#pragma once

#include <string>

// Signatures over the hashes the service sends (base64; 32 bytes are SHA-256, any other length SHA-1)
// with the private key of the certificate that has the thumbprint. A certificate of the "MY" store is
// signed through its key container; one that is only on the token is signed through PKCS#11 with the
// private key of the certificate's public key (the session logged in as the user): no such key, no
// signature. The signature is base64 without line breaks, most significant byte first; empty text on
// any failure (logged). A serial alone names a signer only with its issuer (flows/hash_signer.h).
std::string SignHashByThumbprint(const std::wstring& thumbprint, const std::string& hashBase64);
