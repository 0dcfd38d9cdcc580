/*
 * Searches and deletes the token's objects on the shared session, under the token lock. Handles
 * come from P11FindObjects and are then read or destroyed. The reading functions fill the caller's
 * lists in token order and stop at the first failed attribute read. The deleting functions go
 * through P11DestroyFoundObject, which checks a failed destroy by searching again with the same
 * template. Container names are read from CKA_CONTAINER_NAME as UTF-8, cut at the first NUL, and
 * compared as wide text.
 */
#include "token/p11_objects.h"

#include <algorithm>

#include "core/log.h"
#include "platform/last_error.h"
#include "platform/text_convert.h"
#include "token/cert_names.h"
#include "token/p11_globals.h"
#include "token/token_lock.h"
#include "token/vendor_extensions.h"

namespace {

// A token with none of the class is only logged and still returns true with an empty list. The
// first failed read returns false and keeps the names pushed before it.
bool ReadKeyContainers(CK_OBJECT_CLASS objectClass, const char* notFoundText, std::vector<std::wstring>& names) {
  TokenLock lock;
  names.clear();
  p11::AttributeTemplate search = p11::TokenObjects(objectClass);
  const std::optional<std::vector<CK_OBJECT_HANDLE>> keys = P11FindObjects(search);
  if (!keys) return false;
  if (keys->empty()) WriteLog("%s", notFoundText);
  for (const CK_OBJECT_HANDLE key : *keys) {
    std::string name;
    const p11::Result result = p11::ReadAttribute(g_hSession, key, CKA_CONTAINER_NAME, name);
    if (!result.ok()) {
      result.Log();
      return false;
    }
    names.push_back(Utf8AttrToCString(name));
  }
  return true;
}

// Names are compared after Utf8AttrToCString, so NUL padding stored on the token does not stop a
// match. Only the first matching object is destroyed. A failed name read ends the walk with that
// call's code, even when a later object would have matched.
CK_RV DeleteByContainer(CK_OBJECT_CLASS objectClass, const std::wstring& containerName) {
  // Objects that other tools wrote carry no container name: an empty name would take any of them.
  if (containerName.empty()) return CKR_OK;
  TokenLock lock;
  p11::AttributeTemplate search = p11::TokenObjects(objectClass);
  const std::optional<std::vector<CK_OBJECT_HANDLE>> objects = P11FindObjects(search);
  // A failed search has no code of its own here. It is reported as CKR_FUNCTION_FAILED, because
  // CKR_OK would read as "nothing matched".
  if (!objects) return CKR_FUNCTION_FAILED;
  for (const CK_OBJECT_HANDLE object : *objects) {
    std::string name;
    const p11::Result read = p11::ReadAttribute(g_hSession, object, CKA_CONTAINER_NAME, name);
    if (!read.ok()) return read.Log();
    if (Utf8AttrToCString(name) != containerName) continue;
    return P11DestroyFoundObject(object, search);
  }
  return CKR_OK;
}

// Destroys every object the search finds; false when one of them stays.
bool DestroyEveryMatch(p11::AttributeTemplate& search) {
  // One failed destroy does not stop the loop; the remaining objects are still tried and only the
  // result turns false.
  TokenLock lock;
  const std::optional<std::vector<CK_OBJECT_HANDLE>> objects = P11FindObjects(search);
  if (!objects) return false;
  bool deleted = true;
  for (const CK_OBJECT_HANDLE object : *objects) {
    if (P11DestroyFoundObject(object, search) != CKR_OK) deleted = false;
  }
  return deleted;
}

}  // namespace

std::optional<std::vector<CK_OBJECT_HANDLE>> P11FindObjects(p11::AttributeTemplate& search) {
  // The lock is taken before g_hSession is read, so the session cannot be replaced or cleared
  // during the search. Callers here already hold it and take it again.
  TokenLock lock;
  if (g_hSession == 0) {
    WriteLog("No token session: the token's objects cannot be searched");
    return std::nullopt;
  }
  // Under the PKCS#11 rules an empty template would match every object the session can see, so it
  // is refused rather than searched.
  if (search.empty()) return std::nullopt;
  std::vector<CK_OBJECT_HANDLE> found;
  if (const p11::Result result = p11::FindObjects(g_hSession, search, found); !result.ok()) {
    result.Log();
    return std::nullopt;
  }
  return found;
}

CK_RV P11DestroyFoundObject(CK_OBJECT_HANDLE object, p11::AttributeTemplate& search) {
  TokenLock lock;
  const p11::Result destroyed = p11::DestroyObject(g_hSession, object);
  if (destroyed.ok()) return CKR_OK;
  destroyed.Log();
  // The caller's own template is reused, so the object is looked for among exactly the objects it
  // was first found with.
  const std::optional<std::vector<CK_OBJECT_HANDLE>> left = P11FindObjects(search);
  if (!left) {
    WriteLog("After the failed destroy the token could not be searched again: the object is not known to be gone");
    return destroyed.rv;
  }
  // Still found: the destroy's own code is returned, not a search code.
  if (std::find(left->begin(), left->end(), object) != left->end()) return destroyed.rv;
  WriteLog("The object is gone from the token although its destroy failed");
  return CKR_OK;
}

std::wstring Utf8AttrToCString(std::string_view value) {
  // When there is no NUL, find gives npos and the whole value is kept. For example, "Cont\0\0"
  // becomes L"Cont" and "" becomes L"".
  return Utf8ToWide(value.substr(0, value.find('\0')));
}

bool P11ReadTokenCertificates(std::vector<std::wstring>& commonNames, std::vector<CertContextPtr>& certificates,
                              std::vector<std::wstring>& containerNames) {
  // All three lists are cleared first, so a false return never mixes an earlier reading with this
  // one.
  TokenLock lock;
  commonNames.clear();
  certificates.clear();
  containerNames.clear();
  p11::AttributeTemplate search = p11::TokenObjects(CKO_CERTIFICATE);
  const std::optional<std::vector<CK_OBJECT_HANDLE>> objects = P11FindObjects(search);
  if (!objects) return false;
  // An empty token is a successful reading with empty lists. A failed search, by contrast, returns
  // false.
  if (objects->empty()) {
    WriteLog("CKO_CERTIFICATE not found");
    return true;
  }
  for (const CK_OBJECT_HANDLE object : *objects) {
    std::vector<std::string> values;
    // The values come back in request order: index 0 is the DER certificate and index 1 the
    // container name.
    const p11::Result result = p11::ReadAttributes(g_hSession, object, {CKA_VALUE, CKA_CONTAINER_NAME}, values);
    if (!result.ok()) {
      result.Log();
      return false;
    }
    CertContextPtr certificate = CertContext::FromEncoded(values[0]);
    if (!certificate) {
      // Left out, so that the three lists keep pairing each certificate with its container.
      WriteLog("CertCreateCertificateContext failed. GetLastError= 0x%08X", GetLastError());
      continue;
    }
    commonNames.push_back(GetCertCommonName(*certificate));
    containerNames.push_back(Utf8AttrToCString(values[1]));
    certificates.push_back(std::move(certificate));
  }
  return true;
}

bool P11ReadPrivateKeyContainers(std::vector<std::wstring>& containerNames) {
  return ReadKeyContainers(CKO_PRIVATE_KEY, "CKO_PRIVATE_KEY not found", containerNames);
}

bool P11ReadPublicKeyContainers(std::vector<std::wstring>& containerNames) {
  return ReadKeyContainers(CKO_PUBLIC_KEY, "CKO_PUBLIC_KEY not found", containerNames);
}

CK_RV P11DeletePrivateKeyByContainer(const std::wstring& containerName) {
  return DeleteByContainer(CKO_PRIVATE_KEY, containerName);
}

CK_RV P11DeletePublicKeyByContainer(const std::wstring& containerName) {
  return DeleteByContainer(CKO_PUBLIC_KEY, containerName);
}

CK_RV P11DeleteCertificateByContainer(const std::wstring& containerName) {
  return DeleteByContainer(CKO_CERTIFICATE, containerName);
}

bool P11DeleteCertificateByValue(const std::string& der) {
  // The DER bytes are added to the class template so the token does the matching. Every object
  // holding those bytes is destroyed, whatever its container.
  p11::AttributeTemplate search = p11::TokenObjects(CKO_CERTIFICATE);
  search.Bytes(CKA_VALUE, der);
  return DestroyEveryMatch(search);
}

bool P11DeleteEveryObject(CK_OBJECT_CLASS objectClass) {
  // No container name is needed, so objects written by other tools without one are removed as
  // well.
  p11::AttributeTemplate search = p11::TokenObjects(objectClass);
  return DestroyEveryMatch(search);
}
