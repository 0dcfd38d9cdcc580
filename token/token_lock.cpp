#include "token/token_lock.h"

namespace {

std::recursive_mutex g_tokenMutex;
thread_local int t_depth = 0;

}  // namespace

TokenLock::TokenLock() : m_lock(g_tokenMutex) { ++t_depth; }

TokenLock::~TokenLock() {
  if (m_lock.owns_lock()) --t_depth;
}

TokenLock::TokenLock(TokenLock&& other) noexcept : m_lock(std::move(other.m_lock)) {}

bool TokenLock::HeldByThisThread() { return t_depth > 0; }
