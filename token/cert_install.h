#pragma once

#include <string>

// Installs an issued certificate on the token beside its key: the certificate goes to the key container
// whose key pair it certifies (looking at up to 20 public-key objects of the token) and to no other.
// Asks for the user PIN through the installed prompt when the session is not logged in.

// From the base64 or PEM text the service returns. True when a container took it.
bool CspInstallCertificate(const std::wstring& certificateText);

// The same, also naming the container that took it.
bool CspInstallCertificateEx(const std::wstring& certificateText, std::wstring& containerName);

// From a .cer file (DER or PEM).
bool CspInstallCertificateFile(const std::wstring& path);
