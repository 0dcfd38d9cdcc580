#pragma once

#include <string>
#include <vector>

#include <p11-kit/pkcs11.h>

#include "token/vendor_extensions.h"

// The process-wide token state, one of each: the loaded module, its function lists, the slots with a
// token and the one read/write session. Written by the module and session functions under the token
// lock (token/token_lock.h); code outside the token layer reads them only while holding that lock, and
// calls the module through the wrappers of token/cryptoki.h rather than through m_pFuncList.
extern void* g_hPkcs11Module;                // the dlopen handle; null when not loaded
extern CK_FUNCTION_LIST* m_pFuncList;        // from C_GetFunctionList
extern AuxFunctionList* g_pAuxFuncList;      // from E_GetAuxFunctionList
extern bool g_pkcs11Initialized;             // C_Initialize returned CKR_OK in this process
extern std::wstring g_appName;               // the application argument of C_OpenSession
extern std::vector<CK_SLOT_ID> g_pSlotList;  // slots with a token, built once; element 0 is "the" token
extern CK_SESSION_HANDLE g_hSession;         // the current session; 0 when none is open

// Element 0 of the slot list; false when the list is not built (no session was opened yet).
bool FirstSlot(CK_SLOT_ID& slot);
