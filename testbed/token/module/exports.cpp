// The module's two exports: the Cryptoki function list and the vendor list.

#include <algorithm>
#include <cstddef>

#include "testbed/token/module/cryptoki_calls.h"
#include "testbed/token/module/module_state.h"
#include "token/vendor_extensions.h"

namespace tokenmodule {
namespace {

template <std::size_t N>
struct CallName {
  constexpr CallName(const char (&name)[N]) { std::copy_n(name, N, text); }
  char text[N];
};

// A call the module passes to SoftHSM2 unchanged, still subject to injected failures, C_Initialize
// and the closing of sessions on a removed token.
template <typename Function, auto Member, CallName Name>
struct Forwarded;

template <typename... Args, auto Member, CallName Name>
struct Forwarded<CK_RV (*)(Args...), Member, Name> {
  static CK_RV Call(Args... args) {
    return Module::Instance().Run(Name.text, [&](Generation& generation, const tokenbed::ControlState&) {
      return (generation.softhsm.*Member)(args...);
    });
  }
};

#define KW_FORWARDED(name) &Forwarded<CK_##name, &CK_FUNCTION_LIST::name, #name>::Call

CK_RV GetFunctionList(CK_FUNCTION_LIST_PTR_PTR list);

CK_FUNCTION_LIST g_functionList = {
    .version = {CRYPTOKI_VERSION_MAJOR, CRYPTOKI_VERSION_MINOR},
    .C_Initialize = &Initialize,
    .C_Finalize = &Finalize,
    .C_GetInfo = &GetInfo,
    .C_GetFunctionList = &GetFunctionList,
    .C_GetSlotList = &GetSlotList,
    .C_GetSlotInfo = &GetSlotInfo,
    .C_GetTokenInfo = &GetTokenInfo,
    .C_GetMechanismList = &GetMechanismList,
    .C_GetMechanismInfo = &GetMechanismInfo,
    .C_InitToken = &InitToken,
    .C_InitPIN = &InitPIN,
    .C_SetPIN = &SetPIN,
    .C_OpenSession = &OpenSession,
    .C_CloseSession = &CloseSession,
    .C_CloseAllSessions = &CloseAllSessions,
    .C_GetSessionInfo = KW_FORWARDED(C_GetSessionInfo),
    .C_GetOperationState = KW_FORWARDED(C_GetOperationState),
    .C_SetOperationState = KW_FORWARDED(C_SetOperationState),
    .C_Login = &Login,
    .C_Logout = KW_FORWARDED(C_Logout),
    .C_CreateObject = &CreateObject,
    .C_CopyObject = &CopyObject,
    .C_DestroyObject = &DestroyObject,
    .C_GetObjectSize = KW_FORWARDED(C_GetObjectSize),
    .C_GetAttributeValue = &GetAttributeValue,
    .C_SetAttributeValue = &SetAttributeValue,
    .C_FindObjectsInit = &FindObjectsInit,
    .C_FindObjects = &FindObjects,
    .C_FindObjectsFinal = &FindObjectsFinal,
    .C_EncryptInit = KW_FORWARDED(C_EncryptInit),
    .C_Encrypt = KW_FORWARDED(C_Encrypt),
    .C_EncryptUpdate = KW_FORWARDED(C_EncryptUpdate),
    .C_EncryptFinal = KW_FORWARDED(C_EncryptFinal),
    .C_DecryptInit = KW_FORWARDED(C_DecryptInit),
    .C_Decrypt = KW_FORWARDED(C_Decrypt),
    .C_DecryptUpdate = KW_FORWARDED(C_DecryptUpdate),
    .C_DecryptFinal = KW_FORWARDED(C_DecryptFinal),
    .C_DigestInit = KW_FORWARDED(C_DigestInit),
    .C_Digest = KW_FORWARDED(C_Digest),
    .C_DigestUpdate = KW_FORWARDED(C_DigestUpdate),
    .C_DigestKey = KW_FORWARDED(C_DigestKey),
    .C_DigestFinal = KW_FORWARDED(C_DigestFinal),
    .C_SignInit = KW_FORWARDED(C_SignInit),
    .C_Sign = KW_FORWARDED(C_Sign),
    .C_SignUpdate = KW_FORWARDED(C_SignUpdate),
    .C_SignFinal = KW_FORWARDED(C_SignFinal),
    .C_SignRecoverInit = KW_FORWARDED(C_SignRecoverInit),
    .C_SignRecover = KW_FORWARDED(C_SignRecover),
    .C_VerifyInit = KW_FORWARDED(C_VerifyInit),
    .C_Verify = KW_FORWARDED(C_Verify),
    .C_VerifyUpdate = KW_FORWARDED(C_VerifyUpdate),
    .C_VerifyFinal = KW_FORWARDED(C_VerifyFinal),
    .C_VerifyRecoverInit = KW_FORWARDED(C_VerifyRecoverInit),
    .C_VerifyRecover = KW_FORWARDED(C_VerifyRecover),
    .C_DigestEncryptUpdate = KW_FORWARDED(C_DigestEncryptUpdate),
    .C_DecryptDigestUpdate = KW_FORWARDED(C_DecryptDigestUpdate),
    .C_SignEncryptUpdate = KW_FORWARDED(C_SignEncryptUpdate),
    .C_DecryptVerifyUpdate = KW_FORWARDED(C_DecryptVerifyUpdate),
    .C_GenerateKey = &GenerateKey,
    .C_GenerateKeyPair = &GenerateKeyPair,
    .C_WrapKey = KW_FORWARDED(C_WrapKey),
    .C_UnwrapKey = &UnwrapKey,
    .C_DeriveKey = &DeriveKey,
    .C_SeedRandom = KW_FORWARDED(C_SeedRandom),
    .C_GenerateRandom = KW_FORWARDED(C_GenerateRandom),
    .C_GetFunctionStatus = KW_FORWARDED(C_GetFunctionStatus),
    .C_CancelFunction = KW_FORWARDED(C_CancelFunction),
    .C_WaitForSlotEvent = &WaitForSlotEvent,
};

#undef KW_FORWARDED

AuxFunctionList g_auxFunctionList = {
    .version = {1, 0},
    .EP_unused0 = &UnusedVendorCall,
    .EP_setTokenName = &SetTokenName,
    .EP_GetPinInfo = &GetPinInfo,
};

CK_RV GetFunctionList(CK_FUNCTION_LIST_PTR_PTR list) {
  return Module::Instance().RunAnytime(kGetFunctionListSymbol, [&] {
    if (list == nullptr) return CKR_ARGUMENTS_BAD;
    *list = &g_functionList;
    return CKR_OK;
  });
}

}  // namespace
}  // namespace tokenmodule

#define KW_EXPORTED extern "C" __attribute__((visibility("default")))

KW_EXPORTED CK_RV C_GetFunctionList(CK_FUNCTION_LIST_PTR_PTR list) { return tokenmodule::GetFunctionList(list); }

KW_EXPORTED CK_RV E_GetAuxFunctionList(AuxFunctionList** list) {
  return tokenmodule::Module::Instance().RunAnytime(kGetAuxFunctionListSymbol, [&] {
    if (list == nullptr) return CKR_ARGUMENTS_BAD;
    *list = &tokenmodule::g_auxFunctionList;
    return CKR_OK;
  });
}
