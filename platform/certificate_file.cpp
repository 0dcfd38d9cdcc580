#include "platform/certificate_file.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "platform/file_bytes.h"

namespace {

ossl::X509Ptr FromDer(const std::string& der) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  return ossl::X509Ptr(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

std::string DecodeBareBase64(std::string text) {
  std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
  if (text.empty() || text.size() % 4 != 0) return {};
  std::string der(text.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (length < 0) return {};
  const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  der.resize(static_cast<std::size_t>(length) - padding);
  return der;
}

}  // namespace

ossl::X509Ptr ReadCertificateFile(const std::string& path) {
  const auto bytes = ReadFileBytes(path);
  if (!bytes || bytes->empty()) return nullptr;
  ossl::X509Ptr certificate = FromDer(*bytes);
  if (!certificate) {
    ossl::Bio pem(BIO_new_mem_buf(bytes->data(), static_cast<int>(bytes->size())));
    certificate.reset(PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr));
  }
  if (!certificate) certificate = FromDer(DecodeBareBase64(*bytes));
  ERR_clear_error();
  return certificate;
}
