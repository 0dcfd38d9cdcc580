#pragma once

#include <string>
#include <vector>

#include <openssl/x509.h>

#include "flows/token_certificates.h"

// A serial number names a certificate only together with its issuer: certificate authorities number
// their certificates each on their own, so one token may hold two certificates with the same serial.
//
// The certificates of `onToken` that the serial alone names: those with that serial (compared as
// MatchSerial does) when they all come from one issuer; when their issuers differ, those from
// `issuerMeant` (the issuer of the certificate meant, where the caller knows it; null when not).
// Nothing when no certificate has that serial, or when certificates of several issuers can be meant:
// the log then says why, and the caller keeps them all as for a certificate not found.
std::vector<const TokenCertificate*> CertificatesNamedBySerial(const std::vector<TokenCertificate>& onToken,
                                                               const std::wstring& serialHex,
                                                               const X509_NAME* issuerMeant = nullptr);
