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

  // Unloaded while still initialised: SoftHSM2 stays loaded in the process, so it is finalised here
  // rather than left running on this initialisation's configuration.
  ~Module();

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

  // The start of a call that outlives its lock (C_Finalize, the slot-event wait): the failure due, the
  // generation it works on, and the answer when the call ends right there.
  struct Entry {
    std::optional<tokenbed::InjectedFailure> failure;
    std::shared_ptr<Generation> generation;
    std::optional<CK_RV> answer;
  };

  Taken TakeInjected(std::string_view call) const;  // the caller holds m_lifecycle
  Entry Enter(std::string_view call) const;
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
