/*
 * Hashes bytes with MD5 through OpenSSL's EVP interface. The result is kept as lower-case hex text
 * in m_digest, and Digest returns a reference to it.
 */
#include "core/md5.h"

#include <cstdio>

#include <openssl/evp.h>

#include "platform/openssl_handles.h"

const std::wstring& Cmd5Capi::Digest(std::string_view bytes) {
  ossl::MdCtx ctx(EVP_MD_CTX_new());
  ossl::Md md5(EVP_MD_fetch(nullptr, "MD5", nullptr));
  unsigned char hash[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The returned reference is the member itself, so the next Digest call on the same object
  // overwrites it.
  if (!ctx || !md5) {
    m_digest = L"Error acquiring context";
  } else if (EVP_DigestInit_ex2(ctx.get(), md5.get(), nullptr) != 1) {
    m_digest = L"Error creating hash";
  } else if (EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1) {
    m_digest = L"Error hashing data";
  } else if (EVP_DigestFinal_ex(ctx.get(), hash, &length) != 1) {
    m_digest = L"Error getting hash param";
  } else {
    m_digest.clear();
    // Two hex digits per byte: 16 MD5 bytes give 32 characters. A size of 3 leaves room for the
    // terminator.
    for (unsigned int i = 0; i < length; ++i) {
      wchar_t hex[3];
      std::swprintf(hex, 3, L"%02x", hash[i]);
      m_digest += hex;
    }
  }
  return m_digest;
}
