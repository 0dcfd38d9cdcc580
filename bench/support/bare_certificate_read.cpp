/*
 * Finds the token's certificate objects with plain Cryptoki calls, collecting their handles in
 * batches of 64. It then reads each object's value and container name, and parses the value as
 * DER.
 */
#include "bench/support/bare_certificate_read.h"

#include "token/vendor_extensions.h"

namespace bench {

std::vector<BareCertificate> BareReadCertificates(CK_FUNCTION_LIST& module, CK_SESSION_HANDLE session) {
  CK_OBJECT_CLASS certificateClass = CKO_CERTIFICATE;
  CK_BBOOL onToken = CK_TRUE;
  CK_ATTRIBUTE search[] = {{CKA_CLASS, &certificateClass, sizeof certificateClass},
                           {CKA_TOKEN, &onToken, sizeof onToken}};
  std::vector<CK_OBJECT_HANDLE> objects;
  module.C_FindObjectsInit(session, search, 2);
  CK_OBJECT_HANDLE batch[64];
  // Stops at the first batch that returns no handles or any result other than CKR_OK.
  for (CK_ULONG count = 0; module.C_FindObjects(session, batch, 64, &count) == CKR_OK && count > 0;) {
    objects.insert(objects.end(), batch, batch + count);
  }
  module.C_FindObjectsFinal(session);
  std::vector<BareCertificate> certificates;
  for (const CK_OBJECT_HANDLE object : objects) {
    CK_ATTRIBUTE read[] = {{CKA_VALUE, nullptr, 0}, {CKA_CONTAINER_NAME, nullptr, 0}};
    // With null value pointers, this first call only fills in each attribute's length; the second
    // call copies the values into buffers of exactly those lengths.
    module.C_GetAttributeValue(session, object, read, 2);
    std::string value(read[0].ulValueLen, '\0');
    std::string containerName(read[1].ulValueLen, '\0');
    read[0].pValue = value.data();
    read[1].pValue = containerName.data();
    module.C_GetAttributeValue(session, object, read, 2);
    // `d2i_X509` moves the pointer it is given, so it is given a separate pointer and `value`
    // stays where it is.
    const auto* der = reinterpret_cast<const unsigned char*>(value.data());
    certificates.push_back({ossl::X509Ptr(d2i_X509(nullptr, &der, static_cast<long>(value.size()))),
                            std::move(containerName)});
  }
  return certificates;
}

std::string CommonName(const X509* certificate) {
  char name[256] = "";
  // Returns the empty string when there is no certificate or no common name; a longer name is cut
  // to fit the 256-byte buffer.
  if (certificate) X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name, sizeof name);
  return name;
}

}  // namespace bench
