#pragma once

#include <string>

// The PKCS#10 request for a container's key: version 1, the subject encoded from the platform's X.500
// name text with the last item as the first RDN, the container's public key, no attributes, signed on
// the token with sha1RSA (1.3.14.3.2.29). Base64 of the DER without line breaks; empty text on any
// failure (logged: "CertStrToName failed. GetLastError= 0x%08X", "CryptAcquireContext failed. ...",
// "CryptExportPublicKeyInfo failed. ...", "CryptSignAndEncodeCertificate failed. ...").
std::wstring CspCreateCsr(const std::wstring& subjectText, const std::wstring& containerName);
