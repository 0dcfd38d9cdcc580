#pragma once

#include <filesystem>

// Threads that a counted step starts, counted with the step. Under callgrind with collection toggled by
// function (--collect-atstart=no, --toggle-collect), every thread starts with its collection off,
// whatever its maker was doing: work that a counted step hands to a thread it starts (and joins) would
// count as nothing. While a CollectNewThreads lives, a thread made on the thread that made the
// CollectNewThreads (the UI thread, whose counted steps are toggled), or on a thread started so,
// collects from its start to its routine's end: valgrind's wrap of pthread_create, in force under
// valgrind only, starts it through a function that turns its collection on. Threads made on other
// threads (the test service's connections, say) start as before.
//
// Whether that took the threads the counted steps made, and those only, is told by the count: each thread
// made is marked where it is made, a mark that counts only where its maker collects, and each thread
// started collecting is marked where it starts; both marks cost the same, so a count whose two marks'
// instructions differ took a thread made outside a counted step (the UI thread's between its steps), or
// missed one made in a counted step on another thread.
namespace bench {

class CollectNewThreads {
 public:
  CollectNewThreads();
  ~CollectNewThreads();
  CollectNewThreads(const CollectNewThreads&) = delete;
  CollectNewThreads& operator=(const CollectNewThreads&) = delete;
};

// What a dump counted of the threads started collecting: how many, and whether they are exactly those
// made where their makers collected.
struct NewThreads {
  unsigned long long counted = 0;
  bool madeInCountedSteps = true;
};
NewThreads NewThreadsIn(const std::filesystem::path& dump);

}  // namespace bench
