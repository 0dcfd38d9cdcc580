/*
 * Runs login and PIN operations on the shared session and the first slot, each under the token
 * lock. Every PIN is converted into a Utf8Pin, which wipes its UTF-8 bytes with OPENSSL_cleanse
 * when the function returns, so the plain copy lives only for the call. Most operations log out
 * first, so that the login that follows is really checked against the given PIN. The PIN counters
 * and the token label go through the vendor function list for the first slot.
 */
#include "token/p11_pin.h"

#include <openssl/crypto.h>

#include "core/log.h"
#include "platform/text_convert.h"
#include "token/cryptoki.h"
#include "token/p11_globals.h"
#include "token/random_text.h"
#include "token/token_lock.h"

namespace {

// A PIN's UTF-8 bytes, wiped when they go.
class Utf8Pin {
 public:
  // The UTF-8 form gives the module the byte count rather than the character count. Copying is
  // deleted so the bytes exist once and are wiped once.
  explicit Utf8Pin(const std::wstring& pin) : m_bytes(WideToUtf8(pin)) {}
  ~Utf8Pin() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }
  Utf8Pin(const Utf8Pin&) = delete;
  Utf8Pin& operator=(const Utf8Pin&) = delete;
  const std::string& bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

// Tries past the PIN's own maximum before the lock is given up, for counters that lag by a try or two.
constexpr int kLockAttemptMargin = 5;
// The counters are bytes: a token that does not report them allows at most this many tries.
constexpr int kMaxPinTries = 255;
// Length of each random PIN that P11LockUserPin tries.
constexpr int kLockPinHexDigits = 8;

// Either code means a login is already in place, for this user type or another. One logout may
// then let the wanted login through.
bool SomeoneLoggedIn(CK_RV rv) { return rv == CKR_USER_ALREADY_LOGGED_IN || rv == CKR_USER_ANOTHER_ALREADY_LOGGED_IN; }

p11::Result ReadPinInfo(PinInfo& info) {
  CK_SLOT_ID slot = 0;
  // Without a built slot list there is no slot to ask. This is reported as CKR_SLOT_ID_INVALID
  // under the vendor call's name, so the log reads like a failed call.
  return FirstSlot(slot) ? p11::GetPinInfo(slot, info) : p11::Result{"EP_GetPinInfo", CKR_SLOT_ID_INVALID};
}

std::string RandomLockPin() {
  std::string pin;
  AppendRandomHex(pin, kLockPinHexDigits);
  return pin;
}

}  // namespace

CK_RV P11LoginUser(const std::wstring& pin) {
  TokenLock lock;
  const Utf8Pin bytes(pin);
  (void)p11::Logout(g_hSession);
  // Because of the logout before it, an earlier SO or user login does not stand in for checking
  // this PIN.
  const p11::Result result = p11::Login(g_hSession, CKU_USER, bytes.bytes());
  if (result.ok()) return CKR_OK;
  // This can still come back if the logout did not take effect; it is counted as success.
  if (result.rv == CKR_USER_ALREADY_LOGGED_IN) {
    WriteLog("CKR_USER_ALREADY_LOGGED_IN");
    return CKR_OK;
  }
  return result.Log();
}

CK_RV P11ChangeUserPin(const std::wstring& oldPin, const std::wstring& newPin) {
  TokenLock lock;
  const Utf8Pin oldBytes(oldPin);
  const Utf8Pin newBytes(newPin);
  if (g_hSession != 0) (void)p11::Logout(g_hSession);
  // With the session logged out, C_SetPIN acts on the user PIN and checks oldPin itself.
  const p11::Result result = p11::SetPIN(g_hSession, oldBytes.bytes(), newBytes.bytes());
  return result.ok() ? CKR_OK : result.Log();
}

CK_RV P11ChangeSoPin(const std::wstring& oldSoPin, const std::wstring& newSoPin) {
  TokenLock lock;
  const Utf8Pin oldBytes(oldSoPin);
  const Utf8Pin newBytes(newSoPin);
  p11::Result login = p11::Login(g_hSession, CKU_SO, oldBytes.bytes());
  // Only one retry: if the second login fails too, its code is logged and returned.
  if (SomeoneLoggedIn(login.rv)) {
    (void)p11::Logout(g_hSession);
    login = p11::Login(g_hSession, CKU_SO, oldBytes.bytes());
  }
  if (!login.ok()) return login.LogAs("C_Login CKU_SO");
  const p11::Result result = p11::SetPIN(g_hSession, oldBytes.bytes(), newBytes.bytes());
  return result.ok() ? CKR_OK : result.Log();
}

CK_RV P11ResetUserPin(const std::wstring& soPin, const std::wstring& newUserPin) {
  TokenLock lock;
  const Utf8Pin soBytes(soPin);
  const Utf8Pin userBytes(newUserPin);
  if (g_hSession != 0) (void)p11::Logout(g_hSession);
  const p11::Result login = p11::Login(g_hSession, CKU_SO, soBytes.bytes());
  // An SO who is already logged in, for example after P11ChangeSoPin, is accepted so that
  // C_InitPIN still runs.
  if (!login.ok() && login.rv != CKR_USER_ALREADY_LOGGED_IN) return login.LogAs("C_Login CKU_SO");
  const p11::Result result = p11::InitPIN(g_hSession, userBytes.bytes());
  return result.ok() ? CKR_OK : result.Log();
}

void P11LockUserPin() {
  TokenLock lock;
  PinInfo info{};
  // For example, a reported user maximum of 10 allows at most 15 logins. Without readable counters
  // the limit is 255 + 5 = 260.
  const int maxTries = ReadPinInfo(info).ok() ? info.userMaxTries : kMaxPinTries;
  const int attempts = maxTries + kLockAttemptMargin;
  std::string pin = RandomLockPin();
  for (int attempt = 0; attempt < attempts; ++attempt) {
    (void)p11::Logout(g_hSession);
    // The logout before each try makes every login a real PIN check rather than an "already logged
    // in" reply.
    const p11::Result login = p11::Login(g_hSession, CKU_USER, pin);
    if (login.ok()) {
      pin = RandomLockPin();  // the random PIN happened to be the right one
      continue;
    }
    login.Log();
    // Any other code, such as CKR_PIN_LOCKED, returns without the final log line. Only wrong-PIN
    // and already-logged-in replies keep the loop going.
    if (login.rv != CKR_USER_ALREADY_LOGGED_IN && login.rv != CKR_PIN_INCORRECT) return;
  }
  WriteLog("The user PIN did not lock after %d login attempts", attempts);
}

int P11SetTokenName(const std::wstring& label) {
  TokenLock lock;
  CK_SLOT_ID slot = 0;
  // Without a slot list the label is never sent, and the failure is logged as CKR_SLOT_ID_INVALID.
  const p11::Result result = FirstSlot(slot) ? p11::SetTokenName(slot, WideToUtf8(label))
                                             : p11::Result{"EP_setTokenName", CKR_SLOT_ID_INVALID};
  if (result.ok()) return 1;
  result.Log();
  return 0;
}

CK_RV P11GetPinInfo(CK_BYTE& soMaxTries, CK_BYTE& soTriesLeft, CK_BYTE& userMaxTries, CK_BYTE& userTriesLeft) {
  TokenLock lock;
  PinInfo info{};
  const p11::Result result = ReadPinInfo(info);
  // On failure the four outputs keep whatever the caller put in them.
  if (!result.ok()) return result.Log();
  soMaxTries = info.soMaxTries;
  soTriesLeft = info.soTriesLeft;
  userMaxTries = info.userMaxTries;
  userTriesLeft = info.userTriesLeft;
  return CKR_OK;
}
