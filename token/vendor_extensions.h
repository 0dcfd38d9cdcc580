#pragma once

#include <p11-kit/pkcs11.h>

// What the token maker's module offers beyond Cryptoki: the key-container attribute and the vendor
// function list that "E_GetAuxFunctionList" hands out. Structures keep the platform's natural alignment.

// The key-container name of a key pair and of its certificate: UTF-8 text without a terminator. It is
// the only link between a token object and the key container through which keys are made.
inline constexpr CK_ATTRIBUTE_TYPE CKA_CONTAINER_NAME = 0x80455053UL;

// PIN retry counters as EP_GetPinInfo fills them; the last four bytes carry nothing.
struct PinInfo {
  CK_BYTE soMaxTries;
  CK_BYTE soTriesLeft;
  CK_BYTE userMaxTries;
  CK_BYTE userTriesLeft;
  CK_BYTE reserved[4];
};
static_assert(sizeof(PinInfo) == 8, "PinInfo is eight bytes");

// EP_setTokenName(slot, kSetTokenNameMode, 0, 0, label): sets the label the token reports; the label is
// NUL-terminated UTF-8 of at most 32 bytes.
using EP_SetTokenNameFunction = CK_RV (*)(CK_SLOT_ID slot, CK_ULONG mode, CK_ULONG reserved1, CK_ULONG reserved2,
                                          const char* utf8Label);
inline constexpr CK_ULONG kSetTokenNameMode = 1;

// EP_GetPinInfo(slot, info): fills the retry counters of the token in the slot.
using EP_GetPinInfoFunction = CK_RV (*)(CK_SLOT_ID slot, PinInfo* info);

// Entry 0 of the list is a vendor call the program never makes.
using EP_UnusedFunction = CK_RV (*)();

// The vendor list: a 2-byte version, then function pointers.
struct AuxFunctionList {
  CK_VERSION version;
  EP_UnusedFunction EP_unused0;             // entry 0
  EP_SetTokenNameFunction EP_setTokenName;  // entry 1
  EP_GetPinInfoFunction EP_GetPinInfo;      // entry 2
};

// The module's export that hands out the vendor list; CKR_OK on success.
using E_GetAuxFunctionListFunction = CK_RV (*)(AuxFunctionList** list);

inline constexpr char kGetFunctionListSymbol[] = "C_GetFunctionList";
inline constexpr char kGetAuxFunctionListSymbol[] = "E_GetAuxFunctionList";
