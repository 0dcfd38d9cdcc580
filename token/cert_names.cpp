/*
 * Derives the texts by which certificates are shown and matched, all through OpenSSL on the
 * certificate's X509 or DER: common name, X.500 name text, SHA-1 thumbprint and serial hex. Each
 * returns an empty string on failure; the common name and the name text also log that failure.
 */
#include "token/cert_names.h"

#include <algorithm>
#include <cwctype>

#include <openssl/evp.h>

#include "core/log.h"
#include "core/text_helpers.h"
#include "platform/last_error.h"
#include "platform/name_text.h"
#include "platform/text_convert.h"

namespace {

constexpr std::uint32_t kCryptErrNotFound = 0x80092004;  // CRYPT_E_NOT_FOUND

// Formats each byte with format into a three-char buffer, so the format must print exactly two
// characters per byte, as "%02X" and "%02x" do: 0x0A gives "0A" or "0a".
std::string Hex(const unsigned char* bytes, std::size_t length, const char* format) {
  std::string hex;
  hex.reserve(length * 2);
  char two[3];
  for (std::size_t i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, format, bytes[i]);
    hex += two;
  }
  return hex;
}

}  // namespace

std::wstring GetCertCommonName(const CertContext& certificate) {
  const X509_NAME* subject = X509_get_subject_name(certificate.x509());
  const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  unsigned char* utf8 = nullptr;
  // A missing CN (index -1) and a failed UTF-8 conversion both end as a negative length and take
  // the same logged path.
  const int length = index < 0 ? -1 : ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
  if (length < 0) {
    // The last error is set to CRYPT_E_NOT_FOUND so that the log line shows that code.
    SetLastError(kCryptErrNotFound);
    WriteLog("CertGetNameString failed. GetLastError= 0x%08X", GetLastError());
    return {};
  }
  std::wstring name = Utf8ToWide(std::string_view(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length)));
  OPENSSL_free(utf8);
  return name;
}

std::wstring NameBlobToString(std::string_view encodedName) {
  const auto* p = reinterpret_cast<const unsigned char*>(encodedName.data());
  ossl::X509NamePtr name(encodedName.empty() ? nullptr : d2i_X509_NAME(nullptr, &p, static_cast<long>(encodedName.size())));
  std::wstring text = name ? NameToText(name.get(), true) : std::wstring();
  if (text.empty()) WriteLog("Invalid input");
  return text;
}

std::string GetCertThumbprint(std::string_view encodedCertificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(encodedCertificate.data(), encodedCertificate.size(), digest, &length, EVP_sha1(), nullptr) != 1) {
    return {};
  }
  return BytesToHex(digest, length);
}

std::string BytesToHex(const void* bytes, std::size_t length) {
  return Hex(static_cast<const unsigned char*>(bytes), length, "%02X");
}

std::string GetCertSerialText(const CertContext& certificate) {
  const std::string der = ossl::ToDer(X509_get0_serialNumber(certificate.x509()), i2d_ASN1_INTEGER);
  if (der.size() < 2) return {};
  // Skip the INTEGER tag and its length octets: what follows are the content bytes.
  std::size_t header = 2;
  // Example: 02 03 00 8F 12 has a short-form length, so the header is 2 and the text is "008f12";
  // 02 81 80 ... has the long-form byte 0x81, which adds one more length octet, so the header is
  // 3.
  if (der[1] & 0x80) header += der[1] & 0x7F;
  if (header > der.size()) return {};
  return Hex(reinterpret_cast<const unsigned char*>(der.data()) + header, der.size() - header, "%02x");
}

bool HexTextEquals(std::wstring_view a, std::wstring_view b) { return EqualsIgnoringCase(a, b); }
