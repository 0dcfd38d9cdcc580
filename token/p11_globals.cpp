/*
 * Defines the token state declared in p11_globals.h, starting empty and unloaded, and hands out
 * the first slot of the built slot list.
 */
#include "token/p11_globals.h"

void* g_hPkcs11Module = nullptr;
CK_FUNCTION_LIST* m_pFuncList = nullptr;
AuxFunctionList* g_pAuxFuncList = nullptr;
bool g_pkcs11Initialized = false;
std::wstring g_appName;
std::vector<CK_SLOT_ID> g_pSlotList;
CK_SESSION_HANDLE g_hSession = 0;

bool FirstSlot(CK_SLOT_ID& slot) {
  if (g_pSlotList.empty()) return false;
  slot = g_pSlotList.front();
  return true;
}
