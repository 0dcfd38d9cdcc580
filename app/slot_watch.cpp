#include "app/slot_watch.h"

#include <algorithm>
#include <new>

#include "core/log.h"
#include "token/cryptoki.h"
#include "token/p11_globals.h"
#include "token/p11_session.h"
#include "token/token_lock.h"

namespace {

bool ModuleLoaded() {
  TokenLock lock;
  return m_pFuncList != nullptr;
}

}  // namespace

int WatchSlotEvents(const std::atomic<bool>& run, const std::function<void(CK_SLOT_ID)>& onSlotEvent) {
  if (!ModuleLoaded()) {
    WriteLog("m_pFuncList is NULL");
    return 1;
  }
  // A token that arrives between the count and the read makes the list too small for it: the list is
  // counted and read again, so that a token inserted while the program starts never ends the watch.
  constexpr int kListReads = 8;
  for (int read = 1;; ++read) {
    CK_ULONG count = 0;
    if (const p11::Result result = p11::GetSlotList(true, nullptr, count); !result.ok()) {
      WriteLog("Error C_GetSlotList, CKR: 0x%08X", static_cast<unsigned>(result.rv));
      return 2;
    }
    if (count == 0) break;
    std::vector<CK_SLOT_ID> slots;
    try {
      slots.resize(count);
    } catch (const std::bad_alloc&) {
      WriteLog("CKR_HOST_MEMORY");
      return 3;
    }
    const p11::Result listed = p11::GetSlotList(true, slots.data(), count);
    if (listed.ok()) break;
    if (listed.rv != CKR_BUFFER_TOO_SMALL || read == kListReads) {
      WriteLog("CKR_SLOT_ID_INVALID");
      return 4;
    }
  }
  while (run) {
    CK_SLOT_ID slot = 0;
    if (const CK_RV rv = P11WaitForSlotEvent(slot); rv != CKR_OK) {
      WriteLog("break on C_Finalize call or rv= 0x%08X", static_cast<unsigned>(rv));
      break;
    }
    onSlotEvent(slot);
  }
  return 0;
}

bool SlotLeft(std::vector<CK_SLOT_ID>& presentSlots, CK_SLOT_ID slot) {
  const auto found = std::find(presentSlots.begin(), presentSlots.end(), slot);
  if (found == presentSlots.end()) return presentSlots.empty();
  const bool wasFirst = found == presentSlots.begin();
  presentSlots.erase(found);
  return wasFirst || presentSlots.empty();
}
