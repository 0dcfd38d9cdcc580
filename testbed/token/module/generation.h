#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <p11-kit/pkcs11.h>

#include "testbed/token/common/control_file.h"
#include "testbed/token/common/token_state.h"
#include "testbed/token/module/container_names.h"
#include "testbed/token/module/object_identities.h"
#include "testbed/token/module/pin_counters.h"
#include "testbed/token/module/session_registry.h"
#include "testbed/token/module/slot_directory.h"
#include "testbed/token/module/slot_events.h"

namespace tokenmodule {

struct SessionToken {
  std::string serial;
  CK_STATE state = CKS_RO_PUBLIC_SESSION;
};

// Everything the module holds from one C_Initialize to the matching C_Finalize.
class Generation {
 public:
  Generation(CK_FUNCTION_LIST& softhsm, const std::filesystem::path& stateFolder,
             std::optional<std::filesystem::path> controlFile);

  CK_FUNCTION_LIST& softhsm;
  const std::optional<tokenbed::ControlFile> control;
  const tokenbed::TokenStateStore store;
  SlotDirectory slots;
  SessionRegistry sessions;
  ContainerNames names;
  ObjectIdentities identities;
  PinCounters pins;
  SlotEvents events;

  tokenbed::ControlState ReadControl() const;

  // A token pulled out loses its sessions (and so its login), as a real token does.
  void ObservePresence(const tokenbed::ControlState& control);

  // The serial of the token in the slot: CKR_SLOT_ID_INVALID when the module shows no token there,
  // CKR_TOKEN_NOT_PRESENT when the token is removed and the call needs it.
  CK_RV CheckSlot(CK_SLOT_ID slot, const tokenbed::ControlState& control, std::string& serial,
                  bool needsToken = true);

  // The session's token and login state, or none for a session SoftHSM2 does not know.
  std::optional<SessionToken> TokenOfSession(CK_SESSION_HANDLE session);

 private:
  std::mutex m_presenceMutex;
  std::set<std::string> m_removed;  // serials seen removed
};

}  // namespace tokenmodule
