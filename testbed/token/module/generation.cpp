#include "testbed/token/module/generation.h"

#include "testbed/token/common/bed_environment.h"

namespace tokenmodule {

Generation::Generation(CK_FUNCTION_LIST& softhsmFunctions, const std::filesystem::path& stateFolder,
                       std::optional<std::filesystem::path> controlFile)
    : softhsm(softhsmFunctions),
      control(controlFile ? std::optional<tokenbed::ControlFile>(std::move(*controlFile)) : std::nullopt),
      store(stateFolder, tokenbed::PinTriesFromEnv(tokenbed::kUserPinTriesVariable),
            tokenbed::PinTriesFromEnv(tokenbed::kSoPinTriesVariable)),
      slots(softhsmFunctions),
      names(store),
      pins(store) {
  std::filesystem::create_directories(stateFolder);
  if (control) std::filesystem::create_directories(control->path().parent_path());
}

tokenbed::ControlState Generation::ReadControl() const {
  return control ? control->Read() : tokenbed::ControlState{};
}

void Generation::ObservePresence(const tokenbed::ControlState& state) {
  std::set<std::string> removed;
  for (const auto& entry : state.presence) {
    if (!entry.inserted) removed.insert(entry.serial);
  }
  std::lock_guard lock(m_presenceMutex);
  for (const std::string& serial : removed) {
    if (m_removed.contains(serial)) continue;
    if (const auto slot = slots.SlotOf(serial)) {
      softhsm.C_CloseAllSessions(*slot);
      sessions.ClosedAll(*slot);
      identities.ForgetAll();
    }
  }
  m_removed = std::move(removed);
}

CK_RV Generation::CheckSlot(CK_SLOT_ID slot, const tokenbed::ControlState& state, std::string& serial,
                            bool needsToken) {
  const auto known = slots.SerialOf(slot);
  if (!known) return CKR_SLOT_ID_INVALID;
  if (needsToken && !state.IsInserted(*known)) return CKR_TOKEN_NOT_PRESENT;
  serial = *known;
  return CKR_OK;
}

std::optional<SessionToken> Generation::TokenOfSession(CK_SESSION_HANDLE session) {
  CK_SESSION_INFO info{};
  if (softhsm.C_GetSessionInfo(session, &info) != CKR_OK) return std::nullopt;
  const auto serial = slots.SerialOf(info.slotID);
  if (!serial) return std::nullopt;
  return SessionToken{*serial, info.state};
}

}  // namespace tokenmodule
