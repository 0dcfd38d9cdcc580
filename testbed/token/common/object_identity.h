#pragma once

#include <map>
#include <string>
#include <vector>

#include <p11-kit/pkcs11.h>

// SoftHSM2 keeps no attribute it does not know, so the module keeps container names itself, keyed by
// what identifies an object across sessions and processes: its class and a digest of its content
// (the certificate's value, the RSA key's modulus, else the object's CKA_ID). An object imported twice
// shares one name.
namespace tokenbed {

bool TakesContainerName(CK_OBJECT_CLASS objectClass);

struct ObjectIdentity {
  CK_OBJECT_CLASS objectClass = 0;
  bool onToken = false;
  CK_ATTRIBUTE_TYPE basis = 0;  // CKA_VALUE, CKA_MODULUS or CKA_ID; 0 for other classes
  std::string basisValue;

  std::string Key() const;
};

// Reads the object's identity; CKR_OK or the code of the failing read.
CK_RV ReadObjectIdentity(CK_FUNCTION_LIST& functions, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                         ObjectIdentity& identity);

// One attribute's bytes: one call when they fit a small buffer, else the usual two.
CK_RV ReadAttribute(CK_FUNCTION_LIST& functions, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                    CK_ATTRIBUTE_TYPE type, std::string& value);

// Those of the attributes the object has (readable ones; a value too long for the first call is read
// on its own), with one call when they all fit; CKR_OK or the code of a call that failed otherwise.
CK_RV ReadPresentAttributes(CK_FUNCTION_LIST& functions, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                            const std::vector<CK_ATTRIBUTE_TYPE>& types, std::map<CK_ATTRIBUTE_TYPE, std::string>& present);

}  // namespace tokenbed
