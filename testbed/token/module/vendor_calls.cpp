/*
 * Vendor entry points of the module. Each one runs its body through Module::Instance().Run under a
 * call name, which supplies the current generation and control state. The body checks the slot
 * first, which yields the token serial, and only then checks the other arguments. It then acts on
 * the generation's token store or PIN data for that serial.
 */
#include <cstring>

#include "testbed/token/module/cryptoki_calls.h"
#include "testbed/token/module/module_state.h"

namespace tokenmodule {
namespace {

constexpr std::size_t kLabelFieldLength = sizeof(CK_TOKEN_INFO::label);

}  // namespace

// Returns CKR_FUNCTION_NOT_SUPPORTED for every call.
CK_RV UnusedVendorCall() { return CKR_FUNCTION_NOT_SUPPORTED; }

CK_RV SetTokenName(CK_SLOT_ID slot, CK_ULONG mode, CK_ULONG reserved1, CK_ULONG reserved2, const char* utf8Label) {
  return Module::Instance().Run("EP_setTokenName", [&](Generation& generation, const tokenbed::ControlState& control) {
    std::string serial;
    const CK_RV rv = generation.CheckSlot(slot, control, serial);
    if (rv != CKR_OK) return rv;
    if (utf8Label == nullptr || mode != kSetTokenNameMode || reserved1 != 0 || reserved2 != 0) return CKR_ARGUMENTS_BAD;
    // The label must fit the token's 32-byte field.
    const std::size_t length = strnlen(utf8Label, kLabelFieldLength + 1);
    // strnlen reads at most 33 bytes, so 33 means "longer than the field": a 32-byte label passes
    // and a 33-byte one is refused. Length is in bytes, not UTF-8 characters.
    if (length > kLabelFieldLength) return CKR_ARGUMENTS_BAD;
    // Stores exactly length bytes, without the terminator.
    generation.store.Update(serial, [&](tokenbed::TokenRecord& record) { record.label.emplace(utf8Label, length); });
    return CKR_OK;
  });
}

CK_RV GetPinInfo(CK_SLOT_ID slot, PinInfo* info) {
  return Module::Instance().Run("EP_GetPinInfo", [&](Generation& generation, const tokenbed::ControlState& control) {
    std::string serial;
    const CK_RV rv = generation.CheckSlot(slot, control, serial);
    if (rv != CKR_OK) return rv;
    // Checked after the slot, so a bad slot is reported even when info is null.
    if (info == nullptr) return CKR_ARGUMENTS_BAD;
    *info = generation.pins.Info(serial);
    return CKR_OK;
  });
}

}  // namespace tokenmodule
