#include "testbed/token/common/object_identity.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "testbed/token/common/hex_text.h"

namespace tokenbed {
namespace {

constexpr std::size_t kFirstReadBytes = 2048;

// A value too long for the first buffer: its length, then its bytes.
CK_RV ReadLongAttribute(CK_FUNCTION_LIST& functions, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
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
  // Most values fit a small buffer: one call then, the usual two only for a longer one.
  value.assign(kFirstReadBytes, '\0');
  CK_ATTRIBUTE attribute{type, value.data(), static_cast<CK_ULONG>(value.size())};
  const CK_RV rv = functions.C_GetAttributeValue(session, object, &attribute, 1);
  if (rv == CKR_BUFFER_TOO_SMALL) return ReadLongAttribute(functions, session, object, type, value);
  value.resize(rv == CKR_OK ? attribute.ulValueLen : 0);
  return rv;
}

CK_RV ReadPresentAttributes(CK_FUNCTION_LIST& functions, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                            const std::vector<CK_ATTRIBUTE_TYPE>& types, std::map<CK_ATTRIBUTE_TYPE, std::string>& present) {
  present.clear();
  std::vector<std::string> values(types.size(), std::string(kFirstReadBytes, '\0'));
  std::vector<CK_ATTRIBUTE> entries;
  for (std::size_t i = 0; i < types.size(); ++i) {
    entries.push_back({types[i], values[i].data(), static_cast<CK_ULONG>(values[i].size())});
  }
  const CK_RV rv = functions.C_GetAttributeValue(session, object, entries.data(), static_cast<CK_ULONG>(entries.size()));
  if (rv != CKR_OK && rv != CKR_ATTRIBUTE_TYPE_INVALID && rv != CKR_ATTRIBUTE_SENSITIVE && rv != CKR_BUFFER_TOO_SMALL) {
    return rv;
  }
  std::vector<CK_ATTRIBUTE> missing;
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (entries[i].ulValueLen != CK_UNAVAILABLE_INFORMATION) {
      values[i].resize(entries[i].ulValueLen);
      present[types[i]] = std::move(values[i]);
    } else {
      missing.push_back({types[i], nullptr, CK_UNAVAILABLE_INFORMATION});
    }
  }
  if (rv == CKR_OK || missing.empty()) return CKR_OK;
  // Not there, kept secret, or too long for the first buffer (a token answers one code for all of
  // them): the lengths of those that are there, then their values.
  const CK_RV lengths = functions.C_GetAttributeValue(session, object, missing.data(), static_cast<CK_ULONG>(missing.size()));
  if (lengths != CKR_OK && lengths != CKR_ATTRIBUTE_TYPE_INVALID && lengths != CKR_ATTRIBUTE_SENSITIVE) return lengths;
  std::erase_if(missing, [](const CK_ATTRIBUTE& entry) { return entry.ulValueLen == CK_UNAVAILABLE_INFORMATION; });
  if (missing.empty()) return CKR_OK;
  std::vector<std::string> longValues(missing.size());
  for (std::size_t i = 0; i < missing.size(); ++i) {
    longValues[i].assign(missing[i].ulValueLen, '\0');
    missing[i].pValue = longValues[i].data();
  }
  const CK_RV read = functions.C_GetAttributeValue(session, object, missing.data(), static_cast<CK_ULONG>(missing.size()));
  if (read != CKR_OK) return read;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    longValues[i].resize(missing[i].ulValueLen);
    present[missing[i].type] = std::move(longValues[i]);
  }
  return CKR_OK;
}

CK_RV ReadObjectIdentity(CK_FUNCTION_LIST& functions, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                         ObjectIdentity& identity) {
  identity = {};
  // The class, the place, the key type and a certificate's value in one call: what the object does not
  // have (a certificate's key type, a key's value) leaves the rest read all the same.
  CK_BBOOL onToken = CK_FALSE;
  CK_KEY_TYPE keyType = 0;
  std::string value(kFirstReadBytes, '\0');
  CK_ATTRIBUTE first[] = {{CKA_CLASS, &identity.objectClass, sizeof identity.objectClass},
                          {CKA_TOKEN, &onToken, sizeof onToken},
                          {CKA_KEY_TYPE, &keyType, sizeof keyType},
                          {CKA_VALUE, value.data(), static_cast<CK_ULONG>(value.size())}};
  const CK_RV rv = functions.C_GetAttributeValue(session, object, first, 4);
  const auto read = [&first](std::size_t index) { return first[index].ulValueLen != CK_UNAVAILABLE_INFORMATION; };
  const bool readInPart =
      rv == CKR_ATTRIBUTE_TYPE_INVALID || rv == CKR_ATTRIBUTE_SENSITIVE || rv == CKR_BUFFER_TOO_SMALL;
  if (rv != CKR_OK && !readInPart) return rv;
  if (!read(0)) return rv;
  if (!TakesContainerName(identity.objectClass)) return CKR_OK;
  if (!read(1)) return rv;
  identity.onToken = onToken == CK_TRUE;

  if (identity.objectClass == CKO_CERTIFICATE) {
    identity.basis = CKA_VALUE;
    if (!read(3)) return ReadLongAttribute(functions, session, object, identity.basis, identity.basisValue);
    value.resize(first[3].ulValueLen);
    identity.basisValue = std::move(value);
    return CKR_OK;
  }
  if (!read(2)) return rv;
  identity.basis = keyType == CKK_RSA ? CKA_MODULUS : CKA_ID;
  return ReadAttribute(functions, session, object, identity.basis, identity.basisValue);
}

}  // namespace tokenbed
