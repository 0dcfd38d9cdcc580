#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <p11-kit/pkcs11.h>

#include "testbed/token/module/slot_directory.h"

namespace tokenmodule {

// What C_WaitForSlotEvent has reported in one initialisation. Every slot starts as reported empty, so
// the first waits report the tokens present at C_Initialize as insertions, as a card reader does.
class SlotEvents {
 public:
  // The first slot whose presence differs from what was last reported; it then counts as reported.
  std::optional<CK_SLOT_ID> NextChange(const std::vector<VisibleSlot>& slots);

  // Sleeps for the interval, or until C_Finalize begins.
  void Sleep(std::chrono::milliseconds interval);

  void BeginFinalize();
  bool Finalizing();

  // Waiters leave before C_Finalize returns, so the module is not unloaded under them.
  void AddWaiter();
  void RemoveWaiter();
  void AwaitWaiters();

 private:
  std::mutex m_mutex;
  std::condition_variable m_signal;
  bool m_finalizing = false;
  int m_waiters = 0;
  std::map<CK_SLOT_ID, bool> m_reported;
};

}  // namespace tokenmodule
