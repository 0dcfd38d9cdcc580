#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <p11-kit/pkcs11.h>

#include "platform/cert_context.h"
#include "token/cryptoki.h"

// The token's objects as the pages see them: certificates with their common names and key-container
// names, the container names of the keys, and deletion by container name, by value or by class. All of
// it on the one session (a logged-in user for private objects), each call one whole operation under the
// token lock.

// The handles a search template finds; nothing when no session is open, the template is empty or a
// search call failed (logged). A failed search is never an empty token.
std::optional<std::vector<CK_OBJECT_HANDLE>> P11FindObjects(p11::AttributeTemplate& search);

// The UTF-8 text of an attribute value up to its first NUL, as wide text; empty for an empty value.
std::wstring Utf8AttrToCString(std::string_view value);

// Empties the three lists, then appends for each certificate on the token, in the token's order, its
// common name, its context and its container name; the lists stay the same length. A certificate whose
// value is not a certificate is logged and left out. True when every certificate object was read; a
// failing call is logged and ends the reading with what was read before, and false tells the caller
// that the lists are not what the token holds.
bool P11ReadTokenCertificates(std::vector<std::wstring>& commonNames, std::vector<CertContextPtr>& certificates,
                              std::vector<std::wstring>& containerNames);

// The container names of the token's private (public) keys in the token's order; false, with the names
// read before, when a call failed (logged).
bool P11ReadPrivateKeyContainers(std::vector<std::wstring>& containerNames);
bool P11ReadPublicKeyContainers(std::vector<std::wstring>& containerNames);

// Destroys the first object of the class whose container name equals the name exactly (as
// P11DestroyFoundObject). CKR_OK also when none matched; otherwise the failing call's code (logged),
// also of a failed search. An empty name matches nothing.
CK_RV P11DeletePrivateKeyByContainer(const std::wstring& containerName);
CK_RV P11DeletePublicKeyByContainer(const std::wstring& containerName);
CK_RV P11DeleteCertificateByContainer(const std::wstring& containerName);

// Destroys an object that the search found. A destroy may take effect and still answer a failure, so
// after a failed one (logged) the search runs again: the object is destroyed when it no longer finds it.
// CKR_OK when the object is gone; otherwise the destroy's code, also when the search failed again (what
// the token holds is then not known, and a failed reading never counts as the object gone).
CK_RV P11DestroyFoundObject(CK_OBJECT_HANDLE object, p11::AttributeTemplate& search);

// Every certificate object holding exactly these DER bytes, and nothing else of their containers (the
// keys stay, for a certificate replaced on the same key). True when none is left, also when there was
// none; false when the search failed or an object may still be there (P11DestroyFoundObject, logged).
bool P11DeleteCertificateByValue(const std::string& der);

// Every object of the class on the token (the token emptied). True when each one is gone, also when
// there was none; false when the search failed or an object may still be there (logged).
bool P11DeleteEveryObject(CK_OBJECT_CLASS objectClass);
