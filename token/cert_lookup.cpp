/*
 * Builds certificate predicates by thumbprint or by serial. Each captures its text by copy,
 * computes the certificate's hex and compares without regard to case; an empty wanted text never
 * matches.
 */
#include "token/cert_lookup.h"

#include "platform/text_convert.h"
#include "token/cert_names.h"

CertMatcher MatchThumbprint(const std::wstring& thumbprint) {
  return [thumbprint](const CertContext& certificate) {
    return !thumbprint.empty() && HexTextEquals(Utf8ToWide(GetCertThumbprint(certificate.der())), thumbprint);
  };
}

CertMatcher MatchSerial(const std::wstring& serialHex) {
  return [serialHex](const CertContext& certificate) {
    return !serialHex.empty() && HexTextEquals(Utf8ToWide(GetCertSerialText(certificate)), serialHex);
  };
}
