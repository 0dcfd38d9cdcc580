#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include <p11-kit/pkcs11.h>

// The slot-event watcher's work: the slots are listed once to check that they can be, then every slot
// event is handed on, until the module is finalised (which ends the wait) or run is cleared. Returns
// 0 at the end of the watch, 1 without a module, 2 when the slot count cannot be had, 3 without
// memory for the list, 4 when the list cannot be read; each is logged. A worker's call.
int WatchSlotEvents(const std::atomic<bool>& run, const std::function<void(CK_SLOT_ID)>& onSlotEvent);

// A slot that reports no token: removed from the slots that do (in the order of their arrival).
// True when the window goes to its no-token state: the slot was the first one recorded, or the list
// is empty now (also when the slot was not in it).
bool SlotLeft(std::vector<CK_SLOT_ID>& presentSlots, CK_SLOT_ID slot);
