#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <p11-kit/pkcs11.h>

#include "testbed/token/common/control_file.h"

namespace tokenmodule {

struct VisibleSlot {
  CK_SLOT_ID id = 0;
  std::string serial;
  bool present = false;
};

// The module's view of SoftHSM2's slots. SoftHSM2 always offers one more, uninitialised token in a free
// slot; the module shows only initialised tokens, and the control file says which of them are in.
// Slot ids are SoftHSM2's: derived from the token serial, except for a token initialised in the free slot
// during this initialisation, which keeps that slot's number until the next one.
class SlotDirectory {
 public:
  explicit SlotDirectory(CK_FUNCTION_LIST& softhsm) : m_softhsm(softhsm) {}

  // Present tokens first, in the control file's order of insertion (tokens it does not name after them,
  // in SoftHSM2's order), then the removed ones.
  std::vector<VisibleSlot> Visible(const tokenbed::ControlState& control);

  std::optional<std::string> SerialOf(CK_SLOT_ID slot);
  std::optional<CK_SLOT_ID> SlotOf(const std::string& serial);

  // SoftHSM2's C_GetTokenInfo, one call at a time: it fills the token clock through gmtime(), which
  // shares one buffer between threads.
  CK_RV TokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO* info);

 private:
  std::vector<std::pair<CK_SLOT_ID, std::string>> Refresh();  // caller holds m_mutex

  CK_FUNCTION_LIST& m_softhsm;
  std::mutex m_mutex;
  std::mutex m_tokenInfoMutex;
  std::map<CK_SLOT_ID, std::string> m_serials;  // initialised tokens met so far
};

}  // namespace tokenmodule
