#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <openssl/x509.h>

#include "platform/openssl_handles.h"

// X.500 names as text in the platform's string form: "key=value" items joined by ", " with the
// platform's key names (CN, L, O, OU, E, C, S for the province, STREET, T, G, I, SN, DC, SERIALNUMBER,
// Phone, PostalCode, Description, POBox), "OID." and the dotted identifier for any other attribute,
// and values that hold a special character (or begin or end with white space) between double quotes
// with inner double quotes doubled. Several values of one RDN are joined by " + ".

// One attribute of a name: the platform's key name (or "OID." and the dotted identifier) and the
// value as the certificate holds it, unquoted.
struct NameAttribute {
  std::wstring key;
  std::wstring value;
};
using NameRdn = std::vector<NameAttribute>;

// The name's RDNs; with reverse in the reverse of their encoded order (most specific first).
std::vector<NameRdn> NameRdns(const X509_NAME* name, bool reverse);

// A value as the text form writes it: between double quotes, inner ones doubled, when it holds a
// special character or begins or ends with white space; otherwise as it is.
std::wstring QuoteNameValue(std::wstring_view value);

// The name's text; with reverse the RDNs come in the reverse of their encoded order (most specific
// first). Empty text for an empty name.
std::wstring NameToText(const X509_NAME* name, bool reverse);

// Parses such text: keys are the names above (also ST, Email, Title) or object identifiers with or
// without "OID."; values bare (trimmed) or quoted; items separated by "," or ";", values of one RDN by
// "+". With reverse the last item becomes the first RDN. Values are encoded as PrintableString when
// they fit it, IA5String for E and DC, UTF8String otherwise, whatever their length. Returns null (and
// sets the last error to CRYPT_E_INVALID_X500_STRING) on text it cannot read or encode.
ossl::X509NamePtr TextToName(std::wstring_view text, bool reverse);

// Whether the value can be an IA5String (the E and DC attributes): ASCII characters only.
bool IsIa5Text(std::wstring_view value);

inline constexpr std::uint32_t kCryptErrInvalidX500String = 0x80092023;  // CRYPT_E_INVALID_X500_STRING
