#include "testbed/token/module/module_state.h"

#include <chrono>
#include <mutex>
#include <tuple>

#include "testbed/token/common/bed_environment.h"
#include "testbed/token/common/softhsm_library.h"

namespace tokenmodule {
namespace {

// A blocking slot wait looks at the bed's control state this often: a real reader reports an insertion
// at once, so a longer sleep would add its own delay to every insertion the program sees.
constexpr std::chrono::milliseconds kSlotPollInterval{2};

// PKCS#11 accepts no locking functions, all four, or none with CKF_OS_LOCKING_OK; this module uses the
// system's locks, so four functions without that flag cannot be honoured.
CK_RV CheckInitializeArgs(CK_VOID_PTR args) {
  if (args == nullptr) return CKR_OK;
  const auto* init = static_cast<const CK_C_INITIALIZE_ARGS*>(args);
  if (init->pReserved != nullptr) return CKR_ARGUMENTS_BAD;
  const int given = (init->CreateMutex != nullptr) + (init->DestroyMutex != nullptr) + (init->LockMutex != nullptr) +
                    (init->UnlockMutex != nullptr);
  if (given != 0 && given != 4) return CKR_ARGUMENTS_BAD;
  if (given == 4 && !(init->flags & CKF_OS_LOCKING_OK)) return CKR_CANT_LOCK;
  return CKR_OK;
}

class WaiterScope {
 public:
  explicit WaiterScope(SlotEvents& events) : m_events(events) { m_events.AddWaiter(); }
  ~WaiterScope() { m_events.RemoveWaiter(); }
  WaiterScope(const WaiterScope&) = delete;
  WaiterScope& operator=(const WaiterScope&) = delete;

 private:
  SlotEvents& m_events;
};

}  // namespace

Module& Module::Instance() {
  static Module module;
  return module;
}

Module::~Module() {
  if (m_generation) m_generation->softhsm.C_Finalize(nullptr);
}

CK_RV Module::Failed(const std::exception& error) {
  std::fprintf(stderr, "token test-bed module: %s\n", error.what());
  return CKR_DEVICE_ERROR;
}

Module::Taken Module::TakeInjected(std::string_view call) const {
  if (m_generation) {
    if (!m_generation->control) return {};
    return m_generation->control->TakeFailure(call);
  }
  const auto path = tokenbed::PathFromEnv(tokenbed::kControlFileVariable);
  if (!path) return {};
  return tokenbed::ControlFile(*path).TakeFailure(call);
}

Module::Entry Module::Enter(std::string_view call) const {
  std::shared_lock lock(m_lifecycle);
  Entry entry;
  entry.failure = TakeInjected(call).second;
  entry.generation = m_generation;
  if (entry.failure && !entry.failure->perform) {
    entry.answer = entry.failure->code;
  } else if (!m_generation) {
    entry.answer = CKR_CRYPTOKI_NOT_INITIALIZED;
  }
  return entry;
}

CK_RV Module::Initialize(CK_VOID_PTR args) {
  try {
    std::unique_lock lock(m_lifecycle);
    const auto failure = TakeInjected("C_Initialize").second;
    if (failure && !failure->perform) return failure->code;
    if (const CK_RV rv = CheckInitializeArgs(args); rv != CKR_OK) return rv;
    if (m_generation) return CKR_CRYPTOKI_ALREADY_INITIALIZED;

    const auto stateFolder = tokenbed::PathFromEnv(tokenbed::kStateDirVariable);
    if (!stateFolder) {
      std::fprintf(stderr, "token test-bed module: %s is not set\n", tokenbed::kStateDirVariable);
      return CKR_GENERAL_ERROR;
    }
    CK_FUNCTION_LIST* softhsm = tokenbed::SoftHsmFunctions();
    if (softhsm == nullptr) {
      std::fprintf(stderr, "token test-bed module: cannot load %s\n", tokenbed::kSoftHsmLibraryPath);
      return CKR_GENERAL_ERROR;
    }
    auto generation = std::make_shared<Generation>(*softhsm, *stateFolder,
                                                   tokenbed::PathFromEnv(tokenbed::kControlFileVariable));
    // SoftHSM2 runs without locks unless told otherwise, and callers here come from several threads.
    CK_C_INITIALIZE_ARGS softhsmArgs{};
    softhsmArgs.flags = CKF_OS_LOCKING_OK;
    const CK_RV rv = softhsm->C_Initialize(&softhsmArgs);
    if (rv != CKR_OK) return rv;
    m_generation = std::move(generation);
    return failure ? failure->code : CKR_OK;
  } catch (const std::exception& error) {
    return Failed(error);
  }
}

CK_RV Module::Finalize(CK_VOID_PTR reserved) {
  try {
    const Entry entry = Enter("C_Finalize");
    if (entry.answer) return *entry.answer;
    if (reserved != nullptr) return CKR_ARGUMENTS_BAD;
    const auto& [failure, generation] = std::tie(entry.failure, entry.generation);
    generation->events.BeginFinalize();
    CK_RV rv = CKR_OK;
    {
      std::unique_lock lock(m_lifecycle);
      if (m_generation != generation) return CKR_CRYPTOKI_NOT_INITIALIZED;  // another thread finalised
      rv = generation->softhsm.C_Finalize(nullptr);
      m_generation.reset();
    }
    generation->events.AwaitWaiters();
    return failure ? failure->code : rv;
  } catch (const std::exception& error) {
    return Failed(error);
  }
}

CK_RV Module::WaitForSlotEvent(CK_FLAGS flags, CK_SLOT_ID_PTR slot, CK_VOID_PTR reserved) {
  try {
    const Entry entry = Enter("C_WaitForSlotEvent");
    if (entry.answer) return *entry.answer;
    if (slot == nullptr || reserved != nullptr) return CKR_ARGUMENTS_BAD;
    const auto& [failure, generation] = std::tie(entry.failure, entry.generation);
    // The wait holds no lock while it sleeps, so every other call, C_Finalize included, goes on meanwhile.
    WaiterScope waiter(generation->events);
    for (;;) {
      {
        std::shared_lock lock(m_lifecycle);
        if (m_generation != generation || generation->events.Finalizing()) return CKR_CRYPTOKI_NOT_INITIALIZED;
        const tokenbed::ControlState control = generation->ReadControl();
        generation->ObservePresence(control);
        if (const auto changed = generation->events.NextChange(generation->slots.Visible(control))) {
          *slot = *changed;
          return failure ? failure->code : CKR_OK;
        }
      }
      if (flags & CKF_DONT_BLOCK) return CKR_NO_EVENT;
      generation->events.Sleep(kSlotPollInterval);
    }
  } catch (const std::exception& error) {
    return Failed(error);
  }
}

}  // namespace tokenmodule
