#pragma once

#include <string>
#include <string_view>

#include "platform/cert_context.h"

// Certificates from the text the service returns or from .cer files.

// PEM ("-----BEGIN CERTIFICATE-----" ... "-----END CERTIFICATE-----") or bare base64, with or without
// line breaks; X.509 or PKCS#7 inside. Null (logged) when it is not a certificate.
CertContextPtr CreateCertContextFromText(std::wstring_view text);

// A .cer file holding the same PEM text or the raw DER bytes. Null (logged) on any failure.
CertContextPtr OpenCerFile(std::wstring_view path);
