#include "core/cert_subject_fields.h"

#include <optional>

#include <openssl/objects.h>

#include "platform/text_convert.h"

namespace {

// The first value of the attribute as wide text; empty when absent; nothing when unreadable.
std::optional<std::wstring> ReadAttribute(const X509_NAME* name, int nid) {
  const int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index < 0) return std::wstring();
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, data);
  if (length < 0) return std::nullopt;
  std::wstring value = Utf8ToWide(std::string_view(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length)));
  OPENSSL_free(utf8);
  return value;
}

}  // namespace

int GetCertSubjectFields(const X509* certificate, CertSubjectFields& fields) {
  if (!certificate) return -1;
  const X509_NAME* subject = X509_get_subject_name(certificate);
  if (!subject) return -1;

  const struct {
    int nid;
    std::wstring CertSubjectFields::*field;
  } order[] = {
      {NID_countryName, &CertSubjectFields::c},           {NID_organizationName, &CertSubjectFields::o},
      {NID_organizationalUnitName, &CertSubjectFields::ou}, {NID_commonName, &CertSubjectFields::cn},
      {NID_localityName, &CertSubjectFields::l},           {NID_stateOrProvinceName, &CertSubjectFields::st},
      {NID_pkcs9_emailAddress, &CertSubjectFields::e},     {NID_title, &CertSubjectFields::t},
      {NID_telephoneNumber, &CertSubjectFields::telephoneNumber},
  };
  for (const auto& [nid, field] : order) {
    auto value = ReadAttribute(subject, nid);
    if (!value) return -1;
    fields.*field = std::move(*value);
  }
  return 0;
}
