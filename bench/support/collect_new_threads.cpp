#include "bench/support/collect_new_threads.h"

#include <pthread.h>
#include <valgrind/callgrind.h>
#include <valgrind/valgrind.h>

#include <atomic>
#include <memory>
#include <string>

#include "bench/support/instruction_count.h"

namespace bench {
namespace {

// Whether a CollectNewThreads lives, and the thread that made it.
std::atomic<bool> g_collecting{false};
std::atomic<pthread_t> g_countedMaker{};
// Whether this thread was started collecting; whether it is inside the wrap (whose call of the C
// library's pthread_create valgrind may pass through the wrap once more).
thread_local bool t_startedCollecting = false;
thread_local bool t_inWrap = false;

// The marks, by the names callgrind gives them; never inlined, merged or left out, so that each call
// costs the same and counts where its caller collects.
constexpr char kMadeMark[] = "bench::(anonymous namespace)::MarkThreadMade()";
constexpr char kStartedMark[] = "bench::(anonymous namespace)::MarkThreadStarted()";
[[gnu::noipa]] void MarkThreadMade() {}
[[gnu::noipa]] void MarkThreadStarted() {}

bool StartsCollecting() {
  return g_collecting && (t_startedCollecting || pthread_equal(pthread_self(), g_countedMaker) != 0);
}

struct ThreadStart {
  void* (*routine)(void*);
  void* argument;
};

void* CollectedThread(void* start) {
  const ThreadStart run = *std::unique_ptr<ThreadStart>(static_cast<ThreadStart*>(start));
  CALLGRIND_TOGGLE_COLLECT;
  t_startedCollecting = true;
  MarkThreadStarted();
  void* const result = run.routine(run.argument);
  // What the thread's end does in the C library runs whenever the scheduler lets it, maybe after a dump.
  CALLGRIND_TOGGLE_COLLECT;
  return result;
}

}  // namespace

CollectNewThreads::CollectNewThreads() {
  g_countedMaker = pthread_self();
  g_collecting = true;
}

CollectNewThreads::~CollectNewThreads() { g_collecting = false; }

NewThreads NewThreadsIn(const std::filesystem::path& dump) {
  const auto named = [](const char* mark) { return [mark](const std::string& name) { return name == mark; }; };
  const Calls made = CallsTo(dump, named(kMadeMark));
  const Calls started = CallsTo(dump, named(kStartedMark));
  return {.counted = started.calls, .madeInCountedSteps = made.instructions == started.instructions};
}

}  // namespace bench

// Valgrind's wrap of the C library's pthread_create (any version), by the name valgrind's redirection
// reads from the symbol table.
extern "C" int I_WRAP_SONAME_FNNAME_ZZ(libcZdsoZa, pthreadZucreateZAZa)(pthread_t* thread,
                                                                       const pthread_attr_t* attributes,
                                                                       void* (*routine)(void*), void* argument) {
  OrigFn create;
  VALGRIND_GET_ORIG_FN(create);
  int result = 0;
  if (bench::t_inWrap) {
    CALL_FN_W_WWWW(result, create, thread, attributes, routine, argument);
    return result;
  }
  bench::t_inWrap = true;
  bench::MarkThreadMade();
  if (bench::StartsCollecting()) {
    auto start = std::make_unique<bench::ThreadStart>(routine, argument);
    CALL_FN_W_WWWW(result, create, thread, attributes, &bench::CollectedThread, start.get());
    if (result == 0) start.release();  // the thread's now
  } else {
    CALL_FN_W_WWWW(result, create, thread, attributes, routine, argument);
  }
  bench::t_inWrap = false;
  return result;
}
