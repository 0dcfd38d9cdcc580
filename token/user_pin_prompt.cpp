#include "token/user_pin_prompt.h"

#include <mutex>

#include <openssl/crypto.h>

#include "core/log.h"
#include "platform/last_error.h"
#include "token/p11_pin.h"
#include "token/provider_errors.h"
#include "token/token_lock.h"

namespace {

std::mutex g_promptMutex;
UserPinPrompt g_prompt;

UserPinPrompt CurrentPrompt() {
  std::lock_guard guard(g_promptMutex);
  return g_prompt;
}

}  // namespace

void SetUserPinPrompt(UserPinPrompt prompt) {
  std::lock_guard guard(g_promptMutex);
  g_prompt = std::move(prompt);
}

bool LogInWithPinPrompt() {
  if (TokenLock::HeldByThisThread()) {
    // The prompt waits on the user interface, which may itself wait for the token lock.
    WriteLog("The user PIN is not asked for while the token lock is held");
    SetLastError(kScardCardNotAuthenticated);
    return false;
  }
  const UserPinPrompt prompt = CurrentPrompt();
  if (!prompt) {
    SetLastError(kScardCardNotAuthenticated);
    return false;
  }
  std::optional<std::wstring> pin = prompt();
  if (!pin) {
    SetLastError(kScardCancelledByUser);
    return false;
  }
  const CK_RV rv = P11LoginUser(*pin);
  OPENSSL_cleanse(pin->data(), pin->size() * sizeof(wchar_t));
  if (rv != CKR_OK) {
    SetLastError(ProviderErrorOf(rv));
    return false;
  }
  return true;
}
