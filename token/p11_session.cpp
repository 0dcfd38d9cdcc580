/*
 * Loads the PKCS#11 module named in the install settings and takes its standard and vendor
 * function lists. It then initializes the module and opens one read/write session on the first
 * slot with a token, all kept in the globals of p11_globals.h. P11LoadModule must come before
 * P11OpenSession; P11UnloadModule resets everything through ForgetModule. Function lists are
 * replaced and handles closed only inside p11::ChangeModuleWhenIdle with kUnloadWait. P11Finalize,
 * P11GetSlotAndTokenInfo, TokenWasRemoved and P11WaitForSlotEvent take no lock.
 */
#include "token/p11_session.h"

#include <dlfcn.h>

#include <chrono>
#include <utility>

#include "core/log.h"
#include "platform/install_settings.h"
#include "token/cryptoki.h"
#include "token/token_lock.h"

namespace {

constexpr wchar_t kAppName[] = L"ZEL Keyward";
constexpr CK_FLAGS kSessionFlags = CKF_SERIAL_SESSION | CKF_RW_SESSION;
constexpr std::chrono::seconds kUnloadWait{5};

// Puts every global back to its not-loaded value, so the next P11LoadModule loads and initializes
// again and P11OpenSession rebuilds the slot list. It calls neither C_Finalize nor C_CloseSession.
void ForgetModule() {
  m_pFuncList = nullptr;
  g_pAuxFuncList = nullptr;
  if (g_hPkcs11Module != nullptr) dlclose(g_hPkcs11Module);
  g_hPkcs11Module = nullptr;
  g_pkcs11Initialized = false;
  g_appName.clear();
  g_pSlotList.clear();
  g_hSession = 0;
}

// Takes both function lists from the loaded module; 1, or 0 after logging the step that failed.
int TakeFunctionLists() {
  // Both lists must be obtained before either global is set; on any failure the globals keep their
  // earlier values.
  auto* getFunctionList = reinterpret_cast<CK_C_GetFunctionList>(dlsym(g_hPkcs11Module, kGetFunctionListSymbol));
  if (getFunctionList == nullptr) {
    WriteLog("Error C_GETFUNCTIONLISTPROC\n");
    return 0;
  }
  CK_FUNCTION_LIST* functions = nullptr;
  if (getFunctionList(&functions) != CKR_OK || functions == nullptr) {
    WriteLog("Error pC_GetFunctionList\n");
    return 0;
  }
  auto* getAuxFunctionList =
      reinterpret_cast<E_GetAuxFunctionListFunction>(dlsym(g_hPkcs11Module, kGetAuxFunctionListSymbol));
  if (getAuxFunctionList == nullptr) {
    WriteLog("Error EP_GetAuxFunctionList\n");
    return 0;
  }
  AuxFunctionList* vendor = nullptr;
  if (getAuxFunctionList(&vendor) != CKR_OK || vendor == nullptr) {
    WriteLog("Error pE_GetAuxFunctionList\n");
    return 0;
  }
  // The standard and vendor lists are replaced together in one change, never one without the
  // other.
  p11::ChangeModuleWhenIdle(kUnloadWait, [&] {
    m_pFuncList = functions;
    g_pAuxFuncList = vendor;
  });
  return 1;
}

// Builds the slot list when there is none yet; 0, or the code of P11OpenSession.
int BuildSlotList() {
  // A list kept from an earlier open is reused. A token moved to another slot is seen only after
  // the list is cleared by a failed open or by ForgetModule.
  if (!g_pSlotList.empty()) return 0;
  CK_ULONG count = 0;
  // The first call, with a null buffer, only asks how many slots have a token present.
  p11::Result result = p11::GetSlotList(true, nullptr, count);
  if (!result.ok() || count == 0) {
    WriteLog("C_GetSlotList failed. rv= 0x%08X, ulCount = %i", static_cast<unsigned>(result.rv), static_cast<int>(count));
    return 1;
  }
  std::vector<CK_SLOT_ID> slots(count);
  // The count may change between the calls. A larger one fails here and returns 3; a smaller one
  // cuts the list, for example 2 slots reported and 1 filled leaves a list of 1.
  result = p11::GetSlotList(true, slots.data(), count);
  if (!result.ok() || count == 0) {
    WriteLog("C_GetSlotList failed. rv= 0x%08X, ulCount = %i", static_cast<unsigned>(result.rv), static_cast<int>(count));
    return 3;
  }
  slots.resize(count);
  g_pSlotList = std::move(slots);
  return 0;
}

}  // namespace

int P11LoadModule() {
  TokenLock lock;
  // Once initialized, loading again changes nothing and reports success.
  if (g_pkcs11Initialized) {
    WriteLog("PKCS#11 has been loaded\n");
    return 1;
  }
  const std::string path = install::Get(install::kModulePath);
  // An empty path setting counts as a failed load without calling dlopen, and dlerror is logged
  // only when dlopen actually ran.
  void* module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    WriteLog("Error LoadLibrary\n");
    if (!path.empty()) WriteLog("dlopen: %s", dlerror());
    return 0;
  }
  // A handle left by an earlier attempt is let go only now, so that the same library stays loaded.
  if (void* previous = std::exchange(g_hPkcs11Module, module); previous != nullptr) {
    p11::ChangeModuleWhenIdle(kUnloadWait, [&] {
      m_pFuncList = nullptr;
      g_pAuxFuncList = nullptr;
      dlclose(previous);
    });
  }
  // On failure the new handle stays in g_hPkcs11Module, and the next attempt lets it go through
  // the branch above.
  if (TakeFunctionLists() == 0) return 0;

  const p11::Result result = p11::Initialize();
  if (result.ok()) {
    g_pkcs11Initialized = true;
    WriteLog("Successfully C_Initialize\n");
    g_appName = kAppName;
    return 1;
  }
  // Already initialized also counts as loaded, but sets neither g_pkcs11Initialized nor g_appName,
  // so the next P11LoadModule runs the whole load again.
  if (result.rv == CKR_CRYPTOKI_ALREADY_INITIALIZED) {
    WriteLog("CKR_CRYPTOKI_ALREADY_INITIALIZED\n");
    return 1;
  }
  WriteLog("Error C_Initialize\n");
  return 0;
}

// C_Finalize runs without the lock and leaves every global as it is; only its code is returned.
CK_RV P11Finalize() { return p11::Finalize().rv; }

int P11UnloadModule() {
  TokenLock lock;
  // Returns 1 whether or not the module was let go; only the log tells which.
  if (!p11::ChangeModuleWhenIdle(kUnloadWait, ForgetModule)) {
    WriteLog("The PKCS#11 module is still in use; it stays loaded\n");
    return 1;
  }
  WriteLog("Successfully UnLoadPKCS11\n");
  return 1;
}

int P11OpenSession() {
  TokenLock lock;
  // Slot-list codes are returned as they are: 1 when counting failed or found no slot, 3 when
  // filling failed. A failed open returns 4.
  if (const int failed = BuildSlotList(); failed != 0) return failed;

  CK_SESSION_HANDLE session = 0;
  const p11::Result result = p11::OpenSession(g_pSlotList.front(), kSessionFlags, &g_appName, session);
  if (!result.ok()) {
    WriteLog("C_OpenSession failed. rv= 0x%08X, slotId = %i", static_cast<unsigned>(result.rv),
             static_cast<int>(g_pSlotList.front()));
    // Clearing the list makes the next open ask the module for slots again.
    g_pSlotList.clear();
    return 4;
  }
  // The replaced session is closed, so that sessions do not pile up in the module. A module may give a
  // lost session's handle to the new one; that handle is the new session's and stays open.
  if (g_hSession != 0 && g_hSession != session) (void)p11::CloseSession(g_hSession);
  g_hSession = session;
  return 0;
}

int P11Logout() {
  TokenLock lock;
  // With no session no logout is sent; the result is 1 either way.
  if (g_hSession != 0) (void)p11::Logout(g_hSession);
  return 1;
}

int P11GetTokenInfo(CK_TOKEN_INFO* info) {
  TokenLock lock;
  // A null info pointer or an unbuilt list is logged as CKR_SLOT_ID_INVALID without calling the
  // module.
  const p11::Result result =
      g_pSlotList.empty() || info == nullptr ? p11::Result{"C_GetTokenInfo", CKR_SLOT_ID_INVALID}
                                             : p11::GetTokenInfo(g_pSlotList.front(), *info);
  if (!result.ok()) {
    result.Log();
    return 0;
  }
  return 1;
}

int P11GetSlotAndTokenInfo(CK_SLOT_ID slot, std::string& description, std::string& serial, std::string& label) {
  description.clear();
  serial.clear();
  label.clear();
  CK_SLOT_INFO slotInfo{};
  if (!p11::GetSlotInfo(slot, slotInfo).ok()) return 0;
  // The description is set before the token check, so a caller gets the reader's name even when
  // the function returns 0 for an empty slot.
  description = TrimPaddedField(slotInfo.slotDescription);
  if (!(slotInfo.flags & CKF_TOKEN_PRESENT)) return 0;
  CK_TOKEN_INFO tokenInfo{};
  if (!p11::GetTokenInfo(slot, tokenInfo).ok()) return 0;
  serial = TrimPaddedField(tokenInfo.serialNumber);
  label = TrimPaddedField(tokenInfo.label);
  return 1;
}

bool TokenWasRemoved(CK_RV rv) {
  // Each of these codes means the session or its token can no longer be used, unlike other
  // failures of a call.
  return rv == CKR_SESSION_HANDLE_INVALID || rv == CKR_SESSION_CLOSED || rv == CKR_DEVICE_REMOVED ||
         rv == CKR_TOKEN_NOT_PRESENT;
}

// Flags 0 makes C_WaitForSlotEvent block until an event; slot then holds the slot that changed.
CK_RV P11WaitForSlotEvent(CK_SLOT_ID& slot) { return p11::WaitForSlotEvent(0, slot).rv; }
