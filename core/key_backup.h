#pragma once

#include <string>
#include <string_view>

// The key backups exchanged with the service: the bytes inside base64 text cut into chunks of at most
// k - 11 bytes, each enciphered with RSAES-PKCS1-v1_5 into k bytes (k the modulus size), returned as
// line-broken base64. Both give empty text on any failure.

// Enciphers to the service certificate's key (setting "ServiceCertificatePath": DER or PEM).
std::wstring RsaEncryptWithServerCert(std::wstring_view plainBase64);

// Deciphers with the client key container (settings "ClientPkcs12Path", "ClientPkcs12Password").
std::wstring RsaDecryptWithEmbeddedKey(std::wstring_view cipherBase64);
