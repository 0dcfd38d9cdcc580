#include "platform/cert_context.h"

#include <openssl/pkcs7.h>

#include "platform/last_error.h"

namespace {

using Pkcs7Ptr = std::unique_ptr<PKCS7, ossl::Deleter<PKCS7_free>>;

ossl::X509Ptr FirstCertificateOfPkcs7(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  Pkcs7Ptr pkcs7(d2i_PKCS7(nullptr, &p, static_cast<long>(bytes.size())));
  if (!pkcs7 || !PKCS7_type_is_signed(pkcs7.get()) || !pkcs7->d.sign || !pkcs7->d.sign->cert) return nullptr;
  X509* first = sk_X509_value(pkcs7->d.sign->cert, 0);
  return ossl::X509Ptr(first ? X509_dup(first) : nullptr);
}

}  // namespace

CertContext::CertContext(ossl::X509Ptr certificate, std::string der)
    : m_certificate(std::move(certificate)), m_der(std::move(der)) {}

std::unique_ptr<CertContext> CertContext::Share() const {
  X509_up_ref(m_certificate.get());
  return std::unique_ptr<CertContext>(new CertContext(ossl::X509Ptr(m_certificate.get()), m_der));
}

std::unique_ptr<CertContext> CertContext::FromEncoded(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  ossl::X509Ptr certificate(d2i_X509(nullptr, &p, static_cast<long>(bytes.size())));
  std::string der;
  if (certificate && p == reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size())) {
    der.assign(bytes);
  } else {
    certificate = FirstCertificateOfPkcs7(bytes);
    if (certificate) der = ossl::ToDer(certificate.get(), i2d_X509);
  }
  if (!certificate || der.empty()) {
    SetLastError(kCryptErrAsn1BadTag);
    return nullptr;
  }
  return std::unique_ptr<CertContext>(new CertContext(std::move(certificate), std::move(der)));
}
