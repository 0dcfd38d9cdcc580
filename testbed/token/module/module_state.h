#pragma once

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string_view>
#include <utility>

#include <p11-kit/pkcs11.h>

#include "testbed/token/common/control_file.h"
#include "testbed/token/module/generation.h"

namespace tokenmodule {

// The module's life: C_Initialize, the calls in between, C_Finalize. Calls run side by side; C_Finalize
// waits until the calls in progress have returned and ends every slot-event wait first.
class Module {
 public:
  static Module& Instance();

  CK_RV Initialize(CK_VOID_PTR args);
  CK_RV Finalize(CK_VOID_PTR reserved);
  CK_RV WaitForSlotEvent(CK_FLAGS flags, CK_SLOT_ID_PTR slot, CK_VOID_PTR reserved);

  // A call that needs C_Initialize: an injected failure may answer it first; then the body runs on the
  // current generation with the control state read for this call.
  template <typename Body>
  CK_RV Run(std::string_view call, Body&& body);

  // A call allowed before C_Initialize (the function lists): only an injected failure can stop it.
  template <typename Body>
  CK_RV RunAnytime(std::string_view call, Body&& body);

 private:
  using Taken = std::pair<tokenbed::ControlState, std::optional<tokenbed::InjectedFailure>>;

  Taken TakeInjected(std::string_view call) const;  // the caller holds m_lifecycle
  static CK_RV Failed(const std::exception& error);

  mutable std::shared_mutex m_lifecycle;
  std::shared_ptr<Generation> m_generation;
};

template <typename Body>
CK_RV Module::Run(std::string_view call, Body&& body) {
  try {
    std::shared_lock lock(m_lifecycle);
    const auto [control, failure] = TakeInjected(call);
    if (failure && !failure->perform) return failure->code;
    if (!m_generation) return CKR_CRYPTOKI_NOT_INITIALIZED;
    m_generation->ObservePresence(control);
    const CK_RV rv = body(*m_generation, control);
    return failure ? failure->code : rv;
  } catch (const std::exception& error) {
    return Failed(error);
  }
}

template <typename Body>
CK_RV Module::RunAnytime(std::string_view call, Body&& body) {
  try {
    std::shared_lock lock(m_lifecycle);
    const auto failure = TakeInjected(call).second;
    if (failure && !failure->perform) return failure->code;
    const CK_RV rv = body();
    return failure ? failure->code : rv;
  } catch (const std::exception& error) {
    return Failed(error);
  }
}

}  // namespace tokenmodule
