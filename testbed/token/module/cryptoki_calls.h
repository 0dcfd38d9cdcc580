#pragma once

#include <p11-kit/pkcs11.h>

#include "token/vendor_extensions.h"

// The calls the module handles itself; every other Cryptoki call goes to SoftHSM2 unchanged.
namespace tokenmodule {

// Module, slots and tokens (slot_calls.cpp).
CK_RV Initialize(CK_VOID_PTR args);
CK_RV Finalize(CK_VOID_PTR reserved);
CK_RV GetInfo(CK_INFO_PTR info);
CK_RV GetSlotList(CK_BBOOL tokenPresent, CK_SLOT_ID_PTR slots, CK_ULONG_PTR count);
CK_RV GetSlotInfo(CK_SLOT_ID slot, CK_SLOT_INFO_PTR info);
CK_RV GetTokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO_PTR info);
CK_RV WaitForSlotEvent(CK_FLAGS flags, CK_SLOT_ID_PTR slot, CK_VOID_PTR reserved);
CK_RV GetMechanismList(CK_SLOT_ID slot, CK_MECHANISM_TYPE_PTR mechanisms, CK_ULONG_PTR count);
CK_RV GetMechanismInfo(CK_SLOT_ID slot, CK_MECHANISM_TYPE type, CK_MECHANISM_INFO_PTR info);
CK_RV InitToken(CK_SLOT_ID slot, CK_UTF8CHAR_PTR soPin, CK_ULONG soPinLength, CK_UTF8CHAR_PTR label);

// Sessions and PINs (session_calls.cpp).
CK_RV OpenSession(CK_SLOT_ID slot, CK_FLAGS flags, CK_VOID_PTR application, CK_NOTIFY notify,
                  CK_SESSION_HANDLE_PTR session);
CK_RV CloseSession(CK_SESSION_HANDLE session);
CK_RV CloseAllSessions(CK_SLOT_ID slot);
CK_RV Login(CK_SESSION_HANDLE session, CK_USER_TYPE userType, CK_UTF8CHAR_PTR pin, CK_ULONG pinLength);
CK_RV InitPIN(CK_SESSION_HANDLE session, CK_UTF8CHAR_PTR pin, CK_ULONG pinLength);
CK_RV SetPIN(CK_SESSION_HANDLE session, CK_UTF8CHAR_PTR oldPin, CK_ULONG oldLength, CK_UTF8CHAR_PTR newPin,
             CK_ULONG newLength);

// Objects and the container-name attribute (object_calls.cpp).
CK_RV CreateObject(CK_SESSION_HANDLE session, CK_ATTRIBUTE_PTR entries, CK_ULONG count, CK_OBJECT_HANDLE_PTR object);
CK_RV CopyObject(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE source, CK_ATTRIBUTE_PTR entries, CK_ULONG count,
                 CK_OBJECT_HANDLE_PTR object);
CK_RV DestroyObject(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object);
CK_RV GetAttributeValue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_PTR entries, CK_ULONG count);
CK_RV SetAttributeValue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_PTR entries, CK_ULONG count);
CK_RV FindObjectsInit(CK_SESSION_HANDLE session, CK_ATTRIBUTE_PTR entries, CK_ULONG count);
CK_RV FindObjects(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE_PTR objects, CK_ULONG maxCount, CK_ULONG_PTR count);
CK_RV FindObjectsFinal(CK_SESSION_HANDLE session);
CK_RV GenerateKey(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism, CK_ATTRIBUTE_PTR entries, CK_ULONG count,
                  CK_OBJECT_HANDLE_PTR key);
CK_RV GenerateKeyPair(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism, CK_ATTRIBUTE_PTR publicEntries,
                      CK_ULONG publicCount, CK_ATTRIBUTE_PTR privateEntries, CK_ULONG privateCount,
                      CK_OBJECT_HANDLE_PTR publicKey, CK_OBJECT_HANDLE_PTR privateKey);
CK_RV UnwrapKey(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism, CK_OBJECT_HANDLE unwrappingKey,
                CK_BYTE_PTR wrappedKey, CK_ULONG wrappedLength, CK_ATTRIBUTE_PTR entries, CK_ULONG count,
                CK_OBJECT_HANDLE_PTR key);
CK_RV DeriveKey(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism, CK_OBJECT_HANDLE baseKey,
                CK_ATTRIBUTE_PTR entries, CK_ULONG count, CK_OBJECT_HANDLE_PTR key);

// The vendor list (vendor_calls.cpp).
CK_RV UnusedVendorCall();
CK_RV SetTokenName(CK_SLOT_ID slot, CK_ULONG mode, CK_ULONG reserved1, CK_ULONG reserved2, const char* utf8Label);
CK_RV GetPinInfo(CK_SLOT_ID slot, PinInfo* info);

}  // namespace tokenmodule
