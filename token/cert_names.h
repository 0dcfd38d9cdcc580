#pragma once

#include <string>
#include <string_view>

#include "platform/cert_context.h"

// Names and fingerprints of certificates as the pages and the synchronisation show and compare them.

// The subject's first common name; empty (logged) when the certificate has none.
std::wstring GetCertCommonName(const CertContext& certificate);

// The text of a DER-encoded X.500 name in the platform's form, most specific RDN first; empty text
// (logged "Invalid input") for an empty or unreadable name.
std::wstring NameBlobToString(std::string_view encodedName);

// SHA-1 over the encoded certificate as 40 upper-case hex digits; empty on failure.
std::string GetCertThumbprint(std::string_view encodedCertificate);

// Upper-case hex ("%02X" per byte).
std::string BytesToHex(const void* bytes, std::size_t length);

// The serial number's bytes from the most significant one, lower-case hex ("%02x"), as DER carries them
// (a leading 00 sign byte included).
std::string GetCertSerialText(const CertContext& certificate);

// Case-insensitive comparison of hex texts (thumbprints, serials).
bool HexTextEquals(std::wstring_view a, std::wstring_view b);
