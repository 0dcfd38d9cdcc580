#pragma once

#include <string>

// Installs an issued certificate on the token beside its key: the certificate goes to the key container
// whose key pair it certifies (the private key whose public half it holds) and to no other. A key
// without a container name takes it too; the certificate then carries the key's CKA_ID and no name.
// Asks for the user PIN through the installed prompt when the session is not logged in.

// From the base64 or PEM text the service returns. True when a container took it.
bool CspInstallCertificate(const std::wstring& certificateText);

// From a .cer file (DER or PEM).
bool CspInstallCertificateFile(const std::wstring& path);
