#pragma once

#include <optional>
#include <string>

#include "core/pin_transport.h"

// The key of a re-issue that keeps its key pair: the service's key backup (pkcs8PrivateKey) opened
// into the base64 PKCS#8 text the token imports.
// - encryptionId 1: encryptionKey, deciphered with the client key container, is a base64 text whose
//   first 16 characters are the two-key triple-DES key of the backup;
// - encryptionId 3: the backup itself is enciphered to the client's key (RSA).
// Nothing for any other id, an empty backup, a triple-DES key shorter than 16 characters, or a backup
// that does not open (each logged). The deciphered texts are wiped after use and never logged.
std::optional<SecretText> OpenKeyBackup(const std::wstring& keyBackup, int encryptionId,
                                        const std::wstring& encryptionKey);
