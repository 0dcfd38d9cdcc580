#pragma once

#include <mutex>

// The one lock of the token: every compound token operation (a find with its reads, a login followed by
// a PIN change, a key pair with its request) holds it, because all threads share the one session and
// PKCS#11 allows one find operation per session. It is recursive, so a worker may hold it around several
// token calls, each of which takes it again. Never hold it while waiting on the user interface.
class TokenLock {
 public:
  TokenLock();
  ~TokenLock();
  TokenLock(TokenLock&& other) noexcept;
  TokenLock(const TokenLock&) = delete;
  TokenLock& operator=(const TokenLock&) = delete;
  TokenLock& operator=(TokenLock&&) = delete;

  // True when the calling thread holds the lock already (then a PIN prompt must not be shown).
  static bool HeldByThisThread();

 private:
  std::unique_lock<std::recursive_mutex> m_lock;
};
