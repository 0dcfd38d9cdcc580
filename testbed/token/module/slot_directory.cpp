/*
 * Maps SoftHSM2 slot ids to the serials of initialised tokens and orders them for display by the
 * control file's presence list. Refresh lists the slots and caches each newly seen initialised
 * token's serial in m_serials. Visible, SerialOf and SlotOf call it only while holding m_mutex.
 * TokenInfo serialises C_GetTokenInfo on a second mutex, which Refresh takes while m_mutex is
 * held, so the lock order is m_mutex, then m_tokenInfoMutex.
 */
#include "testbed/token/module/slot_directory.h"

#include <algorithm>

#include "testbed/token/common/token_fields.h"

namespace tokenmodule {

// Uses the PKCS#11 two-call pattern: ask for the count, size the vector, then fill it. The loop
// repeats while the fill returns CKR_BUFFER_TOO_SMALL, which happens when slots appear between the
// two calls.
std::vector<std::pair<CK_SLOT_ID, std::string>> SlotDirectory::Refresh() {
  std::vector<CK_SLOT_ID> slots;
  CK_ULONG count = 0;
  CK_RV rv = CKR_BUFFER_TOO_SMALL;
  while (rv == CKR_BUFFER_TOO_SMALL) {
    rv = m_softhsm.C_GetSlotList(CK_FALSE, nullptr, &count);
    if (rv != CKR_OK) break;
    slots.resize(count);
    rv = m_softhsm.C_GetSlotList(CK_FALSE, slots.data(), &count);
  }
  // Any other failure yields an empty list rather than a partly filled one.
  slots.resize(rv == CKR_OK ? count : 0);

  std::vector<std::pair<CK_SLOT_ID, std::string>> initialised;
  for (const CK_SLOT_ID slot : slots) {
    // Only a slot id not yet cached costs a C_GetTokenInfo. An uninitialised slot is never cached,
    // so it is asked again on each refresh and is picked up once a token is initialised there.
    auto known = m_serials.find(slot);
    if (known == m_serials.end()) {
      CK_TOKEN_INFO info{};
      if (TokenInfo(slot, &info) != CKR_OK || !(info.flags & CKF_TOKEN_INITIALIZED)) continue;
      // Entries are added only here and never replaced, so a slot keeps the first serial read for
      // it.
      known = m_serials.emplace(slot, tokenbed::TrimmedField(info.serialNumber)).first;
    }
    initialised.emplace_back(slot, known->second);
  }
  return initialised;
}

// Refresh runs under the lock; the sorting works on the copy. Example: presence [B in, A out] and
// tokens [(3,A),(5,B),(7,C)] give [(5,B,true), (7,C,true), (3,A,false)]. An entry whose serial
// SoftHSM2 does not list is dropped.
std::vector<VisibleSlot> SlotDirectory::Visible(const tokenbed::ControlState& control) {
  std::vector<std::pair<CK_SLOT_ID, std::string>> tokens;
  {
    std::lock_guard lock(m_mutex);
    tokens = Refresh();
  }
  std::vector<VisibleSlot> present;
  std::vector<VisibleSlot> unnamed;
  std::vector<VisibleSlot> removed;
  for (const auto& entry : control.presence) {
    const auto token = std::find_if(tokens.begin(), tokens.end(), [&](const auto& t) { return t.second == entry.serial; });
    if (token != tokens.end()) (entry.inserted ? present : removed).push_back({token->first, token->second, entry.inserted});
  }
  for (const auto& [slot, serial] : tokens) {
    const bool named = std::any_of(control.presence.begin(), control.presence.end(),
                                   [&](const tokenbed::PresenceEntry& entry) { return entry.serial == serial; });
    if (!named) unnamed.push_back({slot, serial, true});
  }
  present.insert(present.end(), unnamed.begin(), unnamed.end());
  present.insert(present.end(), removed.begin(), removed.end());
  return present;
}

CK_RV SlotDirectory::TokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO* info) {
  std::lock_guard lock(m_tokenInfoMutex);
  return m_softhsm.C_GetTokenInfo(slot, info);
}

std::optional<std::string> SlotDirectory::SerialOf(CK_SLOT_ID slot) {
  std::lock_guard lock(m_mutex);
  // A cached slot is answered without asking SoftHSM2; only a miss triggers a refresh.
  if (!m_serials.contains(slot)) Refresh();
  const auto known = m_serials.find(slot);
  if (known == m_serials.end()) return std::nullopt;
  return known->second;
}

std::optional<CK_SLOT_ID> SlotDirectory::SlotOf(const std::string& serial) {
  std::lock_guard lock(m_mutex);
  // Always refreshes, so only tokens currently listed and initialised match; the first match in
  // SoftHSM2's order wins.
  for (const auto& [slot, known] : Refresh()) {
    if (known == serial) return slot;
  }
  return std::nullopt;
}

}  // namespace tokenmodule
