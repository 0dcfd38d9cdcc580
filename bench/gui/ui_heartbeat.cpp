#include "bench/gui/ui_heartbeat.h"

#include <wx/evtloop.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <fstream>

#include "bench/support/bound_check.h"

namespace uibench {

double SteadyMillis() { return Millis(Clock::now().time_since_epoch()).count(); }

void UiHeartbeat::Begin() {
  m_lastWall = Clock::now();
  m_lastTimes = ThreadSchedulerTimes();
  m_lastKernel = ThreadKernelShare();
  m_longest = {};
  Start(1);
}

Silence UiHeartbeat::End() {
  Stop();
  return m_longest;
}

void UiHeartbeat::Notify() {
  const Clock::time_point wall = Clock::now();
  const SchedulerTimes times = ThreadSchedulerTimes();
  const KernelShare kernel = ThreadKernelShare();
  const Millis silence = wall - m_lastWall;
  m_longest.wall = std::max(m_longest.wall, silence.count());
  m_longest.lessCoreWaits =
      std::max(m_longest.lessCoreWaits, (silence - (times.waitingForCore - m_lastTimes.waitingForCore)).count());
  if (const double ownWork = Millis(times.onCore - m_lastTimes.onCore).count(); ownWork > m_longest.ownWork) {
    m_longest.ownWork = ownWork;
    m_longest.ownWorkFrom = Millis(m_lastWall.time_since_epoch()).count();
    m_longest.ownWorkTo = Millis(wall.time_since_epoch()).count();
    m_longest.ownWorkInKernel = (kernel.inKernel - m_lastKernel.inKernel).count();
    m_longest.ownWorkMinorFaults = kernel.minorFaults - m_lastKernel.minorFaults;
    m_longest.ownWorkMajorFaults = kernel.majorFaults - m_lastKernel.majorFaults;
  }
  m_lastWall = wall;
  m_lastTimes = times;
  m_lastKernel = kernel;
}

UiHeartbeat::KernelShare UiHeartbeat::ThreadKernelShare() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return {.inKernel = Millis(usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3),
          .minorFaults = usage.ru_minflt,
          .majorFaults = usage.ru_majflt};
}

// The calling thread's time on a core so far, from its CPU clock (exact, where the scheduler's own
// count is brought up to date only at its ticks), and its time ready to run while no core was free
// for it (the second figure of its schedstat).
UiHeartbeat::SchedulerTimes UiHeartbeat::ThreadSchedulerTimes() {
  timespec onCore{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &onCore);
  std::ifstream schedstat("/proc/thread-self/schedstat");
  unsigned long long onCoreNs = 0;
  unsigned long long waitingNs = 0;
  schedstat >> onCoreNs >> waitingNs;
  return {std::chrono::seconds(onCore.tv_sec) + std::chrono::nanoseconds(onCore.tv_nsec),
          std::chrono::nanoseconds(waitingNs)};
}

Silence SilenceRuns::Medians() const {
  return {.wall = Median(&Silence::wall),
          .lessCoreWaits = Median(&Silence::lessCoreWaits),
          .ownWork = Median(&Silence::ownWork),
          .ownWorkFrom = 0,
          .ownWorkTo = 0};
}

double SilenceRuns::LongestOwnWork() const {
  double longest = 0;
  for (const Silence& run : m_runs) longest = std::max(longest, run.ownWork);
  return longest;
}

std::vector<double> SilenceRuns::OwnWork() const {
  std::vector<double> values;
  for (const Silence& run : m_runs) values.push_back(run.ownWork);
  return values;
}

double SilenceRuns::Median(double Silence::*part) const {
  std::vector<double> values;
  for (const Silence& run : m_runs) values.push_back(run.*part);
  return values.empty() ? 0 : bench::Median(values);
}

bool RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  if (done()) return true;
  wxGUIEventLoop loop;
  const Clock::time_point end = Clock::now() + limit;
  bool held = false;
  wxTimer check;
  check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    held = done();
    if (held || Clock::now() >= end) loop.Exit();
  });
  check.Start(1);
  loop.Run();
  check.Stop();
  return held;
}

}  // namespace uibench
