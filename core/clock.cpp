#include "core/clock.h"

#include <mutex>
#include <utility>

namespace {

std::mutex g_clockMutex;
std::function<std::time_t()> g_clock;

}  // namespace

std::time_t CurrentTime() {
  std::function<std::time_t()> clock;
  {
    std::lock_guard lock(g_clockMutex);
    clock = g_clock;
  }
  return clock ? clock() : std::time(nullptr);
}

ScopedClockOverride::ScopedClockOverride(std::function<std::time_t()> clock) {
  std::lock_guard lock(g_clockMutex);
  m_previous = std::exchange(g_clock, std::move(clock));
}

ScopedClockOverride::~ScopedClockOverride() {
  std::lock_guard lock(g_clockMutex);
  g_clock = std::move(m_previous);
}
