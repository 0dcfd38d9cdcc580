#pragma once

#include <valgrind/callgrind.h>

namespace bench {

// The work of every thread from its making to its end, counted under callgrind as one dump named as
// given (callgrind's counts zeroed first); outside valgrind it costs a few instructions and does
// nothing. The name must outlive the span.
class CountedSpan {
 public:
  explicit CountedSpan(const char* name) : m_name(name) { CALLGRIND_ZERO_STATS; }
  ~CountedSpan() { CALLGRIND_DUMP_STATS_AT(m_name); }
  CountedSpan(const CountedSpan&) = delete;
  CountedSpan& operator=(const CountedSpan&) = delete;

 private:
  const char* m_name;
};

}  // namespace bench
