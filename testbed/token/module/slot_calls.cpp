#include <algorithm>
#include <vector>

#include "testbed/token/common/token_fields.h"
#include "testbed/token/module/cryptoki_calls.h"
#include "testbed/token/module/module_state.h"

namespace tokenmodule {
namespace {

using tokenbed::ControlState;
using tokenbed::PadField;

CK_RV CopySlotIds(const std::vector<CK_SLOT_ID>& ids, CK_SLOT_ID_PTR out, CK_ULONG_PTR count) {
  const CK_ULONG needed = static_cast<CK_ULONG>(ids.size());
  if (out != nullptr && *count < needed) {
    *count = needed;
    return CKR_BUFFER_TOO_SMALL;
  }
  if (out != nullptr) std::copy(ids.begin(), ids.end(), out);
  *count = needed;
  return CKR_OK;
}

}  // namespace

CK_RV Initialize(CK_VOID_PTR args) { return Module::Instance().Initialize(args); }

CK_RV Finalize(CK_VOID_PTR reserved) { return Module::Instance().Finalize(reserved); }

CK_RV WaitForSlotEvent(CK_FLAGS flags, CK_SLOT_ID_PTR slot, CK_VOID_PTR reserved) {
  return Module::Instance().WaitForSlotEvent(flags, slot, reserved);
}

CK_RV GetInfo(CK_INFO_PTR info) {
  return Module::Instance().Run("C_GetInfo", [&](Generation& generation, const ControlState&) {
    const CK_RV rv = generation.softhsm.C_GetInfo(info);
    if (rv != CKR_OK) return rv;
    PadField(info->manufacturerID, "Keyward test bed");
    PadField(info->libraryDescription, "Token module over SoftHSM2");
    info->libraryVersion = {1, 0};
    return CKR_OK;
  });
}

CK_RV GetSlotList(CK_BBOOL tokenPresent, CK_SLOT_ID_PTR slots, CK_ULONG_PTR count) {
  return Module::Instance().Run("C_GetSlotList", [&](Generation& generation, const ControlState& control) {
    if (count == nullptr) return CKR_ARGUMENTS_BAD;
    std::vector<CK_SLOT_ID> ids;
    for (const VisibleSlot& slot : generation.slots.Visible(control)) {
      if (slot.present || tokenPresent == CK_FALSE) ids.push_back(slot.id);
    }
    return CopySlotIds(ids, slots, count);
  });
}

CK_RV GetSlotInfo(CK_SLOT_ID slot, CK_SLOT_INFO_PTR info) {
  return Module::Instance().Run("C_GetSlotInfo", [&](Generation& generation, const ControlState& control) {
    std::string serial;
    CK_RV rv = generation.CheckSlot(slot, control, serial, false);
    if (rv != CKR_OK) return rv;
    rv = generation.softhsm.C_GetSlotInfo(slot, info);
    if (rv != CKR_OK) return rv;
    info->flags |= CKF_REMOVABLE_DEVICE;
    if (!control.IsInserted(serial)) info->flags &= ~CKF_TOKEN_PRESENT;
    return CKR_OK;
  });
}

CK_RV GetTokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO_PTR info) {
  return Module::Instance().Run("C_GetTokenInfo", [&](Generation& generation, const ControlState& control) {
    std::string serial;
    CK_RV rv = generation.CheckSlot(slot, control, serial);
    if (rv != CKR_OK) return rv;
    rv = generation.slots.TokenInfo(slot, info);
    if (rv != CKR_OK) return rv;
    if (const auto label = generation.store.Read(serial).label) PadField(info->label, *label);
    info->flags = (info->flags & ~kPinCounterFlags) | generation.pins.Flags(serial);
    return CKR_OK;
  });
}

CK_RV GetMechanismList(CK_SLOT_ID slot, CK_MECHANISM_TYPE_PTR mechanisms, CK_ULONG_PTR count) {
  return Module::Instance().Run("C_GetMechanismList", [&](Generation& generation, const ControlState& control) {
    std::string serial;
    const CK_RV rv = generation.CheckSlot(slot, control, serial);
    return rv != CKR_OK ? rv : generation.softhsm.C_GetMechanismList(slot, mechanisms, count);
  });
}

CK_RV GetMechanismInfo(CK_SLOT_ID slot, CK_MECHANISM_TYPE type, CK_MECHANISM_INFO_PTR info) {
  return Module::Instance().Run("C_GetMechanismInfo", [&](Generation& generation, const ControlState& control) {
    std::string serial;
    const CK_RV rv = generation.CheckSlot(slot, control, serial);
    return rv != CKR_OK ? rv : generation.softhsm.C_GetMechanismInfo(slot, type, info);
  });
}

CK_RV InitToken(CK_SLOT_ID slot, CK_UTF8CHAR_PTR soPin, CK_ULONG soPinLength, CK_UTF8CHAR_PTR label) {
  return Module::Instance().Run("C_InitToken", [&](Generation& generation, const ControlState& control) {
    std::string serial;
    CK_RV rv = generation.CheckSlot(slot, control, serial);
    if (rv != CKR_OK) return rv;
    rv = generation.pins.Check(serial, PinKind::So,
                               [&] { return generation.softhsm.C_InitToken(slot, soPin, soPinLength, label); });
    if (rv != CKR_OK) return rv;
    // An initialised token starts again: the label just given, no objects, every try.
    generation.store.Update(serial, [](tokenbed::TokenRecord& record) {
      record.label.reset();
      record.containers.clear();
      record.user.triesLeft = record.user.maxTries;
      record.so.triesLeft = record.so.maxTries;
    });
    return CKR_OK;
  });
}

}  // namespace tokenmodule
