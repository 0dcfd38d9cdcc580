/*
 * Tracks the presence reported per slot for C_WaitForSlotEvent and coordinates finalisation with
 * waiting threads. One mutex and one condition variable serve both Sleep, which BeginFinalize cuts
 * short, and AwaitWaiters, which RemoveWaiter wakes when the count drops. Each notify_all wakes
 * every waiter, and the predicates decide who stays asleep.
 */
#include "testbed/token/module/slot_events.h"

#include <algorithm>

namespace tokenmodule {

std::optional<CK_SLOT_ID> SlotEvents::NextChange(const std::vector<VisibleSlot>& slots) {
  std::lock_guard lock(m_mutex);
  for (const VisibleSlot& slot : slots) {
    // operator[] inserts false for an unseen slot, so a present slot met for the first time is
    // reported once as an insertion.
    bool& reported = m_reported[slot.id];
    if (reported != slot.present) {
      reported = slot.present;
      return slot.id;
    }
  }
  // Runs only when no listed slot differs, so each call reports at most one change.
  for (auto& [id, reported] : m_reported) {  // a slot that vanished altogether lost its token
    const bool listed = std::any_of(slots.begin(), slots.end(), [&](const VisibleSlot& slot) { return slot.id == id; });
    if (reported && !listed) {
      reported = false;
      return id;
    }
  }
  return std::nullopt;
}

void SlotEvents::Sleep(std::chrono::milliseconds interval) {
  std::unique_lock lock(m_mutex);
  m_signal.wait_for(lock, interval, [&] { return m_finalizing; });
}

void SlotEvents::BeginFinalize() {
  {
    std::lock_guard lock(m_mutex);
    m_finalizing = true;
  }
  // The flag is set under the lock before notifying, so a Sleep that is just starting sees it in
  // its predicate.
  m_signal.notify_all();
}

bool SlotEvents::Finalizing() {
  std::lock_guard lock(m_mutex);
  return m_finalizing;
}

void SlotEvents::AddWaiter() {
  std::lock_guard lock(m_mutex);
  ++m_waiters;
}

void SlotEvents::RemoveWaiter() {
  {
    std::lock_guard lock(m_mutex);
    --m_waiters;
  }
  // Also wakes sleepers, whose predicate keeps them waiting until finalisation begins.
  m_signal.notify_all();
}

void SlotEvents::AwaitWaiters() {
  std::unique_lock lock(m_mutex);
  m_signal.wait(lock, [&] { return m_waiters == 0; });
}

}  // namespace tokenmodule
