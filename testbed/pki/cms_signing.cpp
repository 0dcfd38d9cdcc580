#include "testbed/pki/cms_signing.h"

#include <openssl/cms.h>

#include <stdexcept>

namespace testpki {

std::string SignDetached(EVP_PKEY* key, X509* certificate, const std::string& data) {
  ossl::Bio content(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
  ossl::CmsPtr signature(CMS_sign(certificate, key, nullptr, content.get(), CMS_DETACHED | CMS_BINARY));
  if (!signature) throw std::runtime_error("test PKI: CMS signing failed");
  unsigned char* der = nullptr;
  const int length = i2d_CMS_ContentInfo(signature.get(), &der);
  if (length <= 0) throw std::runtime_error("test PKI: CMS encoding failed");
  std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

}  // namespace testpki
