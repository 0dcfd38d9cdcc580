#include "testbed/token/common/object_identity.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "testbed/token/common/hex_text.h"

namespace tokenbed {
namespace {

template <typename Value>
CK_RV ReadFixed(CK_FUNCTION_LIST& functions, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                CK_ATTRIBUTE_TYPE type, Value& value) {
  CK_ATTRIBUTE attribute{type, &value, sizeof value};
  return functions.C_GetAttributeValue(session, object, &attribute, 1);
}

std::string Sha256(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace

bool TakesContainerName(CK_OBJECT_CLASS objectClass) {
  return objectClass == CKO_CERTIFICATE || objectClass == CKO_PUBLIC_KEY || objectClass == CKO_PRIVATE_KEY;
}

std::string ObjectIdentity::Key() const {
  return std::to_string(objectClass) + '/' + std::to_string(basis) + '/' + HexEncode(Sha256(basisValue));
}

CK_RV ReadAttribute(CK_FUNCTION_LIST& functions, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                    CK_ATTRIBUTE_TYPE type, std::string& value) {
  CK_ATTRIBUTE attribute{type, nullptr, 0};
  CK_RV rv = functions.C_GetAttributeValue(session, object, &attribute, 1);
  if (rv != CKR_OK) return rv;
  value.assign(attribute.ulValueLen, '\0');
  attribute.pValue = value.data();
  rv = functions.C_GetAttributeValue(session, object, &attribute, 1);
  value.resize(rv == CKR_OK ? attribute.ulValueLen : 0);
  return rv;
}

CK_RV ReadObjectIdentity(CK_FUNCTION_LIST& functions, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                         ObjectIdentity& identity) {
  identity = {};
  CK_RV rv = ReadFixed(functions, session, object, CKA_CLASS, identity.objectClass);
  if (rv != CKR_OK || !TakesContainerName(identity.objectClass)) return rv;

  CK_BBOOL onToken = CK_FALSE;
  rv = ReadFixed(functions, session, object, CKA_TOKEN, onToken);
  if (rv != CKR_OK) return rv;
  identity.onToken = onToken == CK_TRUE;

  identity.basis = CKA_VALUE;
  if (identity.objectClass != CKO_CERTIFICATE) {
    CK_KEY_TYPE keyType = 0;
    rv = ReadFixed(functions, session, object, CKA_KEY_TYPE, keyType);
    if (rv != CKR_OK) return rv;
    identity.basis = keyType == CKK_RSA ? CKA_MODULUS : CKA_ID;
  }
  return ReadAttribute(functions, session, object, identity.basis, identity.basisValue);
}

}  // namespace tokenbed
