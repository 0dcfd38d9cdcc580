#pragma once

#include <string>

#include <openssl/x509.h>

// The service subject of a renewal made from the certificate it renews, written attribute by
// attribute from the certificate's name, most specific first, so that no value can add, end or change
// an attribute: every comma inside a value is written "\,", and the keys take the service's names
// ("ST" for the province, "telephoneNumber").

// The renewal the holder asks for: values bare (inner quotes as they are) and the user identifier
// under its dotted number.
std::wstring RenewalServiceSubject(const X509_NAME* subject);

// The renewal the service queued: values quoted as the platform's text writes them, and the user
// identifier key as the platform writes it ("OID." and the number).
std::wstring CompensationServiceSubject(const X509_NAME* subject);
