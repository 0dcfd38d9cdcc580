#pragma once

#include <ctime>
#include <functional>

// The wall clock the core reads (log stamps and file dates, challenges). Tests replace it to reach
// times such as midnight; the program never does.
std::time_t CurrentTime();

// Installs a replacement clock until the returned guard goes out of scope.
class ScopedClockOverride {
 public:
  explicit ScopedClockOverride(std::function<std::time_t()> clock);
  ~ScopedClockOverride();
  ScopedClockOverride(const ScopedClockOverride&) = delete;
  ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

 private:
  std::function<std::time_t()> m_previous;
};
