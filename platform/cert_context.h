#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <openssl/x509.h>

#include "platform/openssl_handles.h"

// A certificate as the program holds it: the parsed OpenSSL certificate and its DER encoding.
class CertContext {
 public:
  // From DER bytes of an X.509 certificate, or of a PKCS#7 SignedData (its first certificate).
  // Returns null when the bytes are neither; sets the last error to CRYPT_E_ASN1_BADTAG then.
  static std::unique_ptr<CertContext> FromEncoded(std::string_view bytes);

  // Another holder of this certificate: the parsed OpenSSL object is shared (its reference count
  // raised), not parsed again. Holders on other threads only read it.
  std::unique_ptr<CertContext> Share() const;

  X509* x509() const { return m_certificate.get(); }
  const std::string& der() const { return m_der; }

 private:
  CertContext(ossl::X509Ptr certificate, std::string der);

  ossl::X509Ptr m_certificate;
  std::string m_der;
};

using CertContextPtr = std::unique_ptr<CertContext>;

inline constexpr std::uint32_t kCryptErrAsn1BadTag = 0x8009310B;  // CRYPT_E_ASN1_BADTAG
