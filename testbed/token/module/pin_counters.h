#pragma once

#include <functional>
#include <string>

#include <p11-kit/pkcs11.h>

#include "testbed/token/common/token_state.h"
#include "token/vendor_extensions.h"

namespace tokenmodule {

enum class PinKind { User, So };

// The retry counters SoftHSM2 lacks: a wrong PIN counts down, a right one resets the count, and at zero
// the PIN is locked until it is set again (C_InitPIN for the user PIN, C_InitToken for both).
class PinCounters {
 public:
  explicit PinCounters(const tokenbed::TokenStateStore& store) : m_store(store) {}

  // Runs a check of the token's PIN: CKR_PIN_LOCKED without running it when no try is left; the
  // check's CKR_PIN_INCORRECT costs a try, its CKR_OK gives all tries back.
  CK_RV Check(const std::string& serial, PinKind kind, const std::function<CK_RV()>& check) const;

  void Reset(const std::string& serial, PinKind kind) const;

  // Token flags (CKF_*_PIN_COUNT_LOW, _FINAL_TRY, _LOCKED) that follow the counters.
  CK_FLAGS Flags(const std::string& serial) const;
  PinInfo Info(const std::string& serial) const;

 private:
  const tokenbed::TokenStateStore& m_store;
};

inline constexpr CK_FLAGS kPinCounterFlags = CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_FINAL_TRY | CKF_USER_PIN_LOCKED |
                                             CKF_SO_PIN_COUNT_LOW | CKF_SO_PIN_FINAL_TRY | CKF_SO_PIN_LOCKED;

}  // namespace tokenmodule
