#include "bench/gui/ui_heartbeat.h"

#include <wx/evtloop.h>

#include <sys/resource.h>

#include <algorithm>

#include "bench/support/bound_check.h"

namespace uibench {

double SteadyMillis() { return Millis(Clock::now().time_since_epoch()).count(); }

void UiHeartbeat::Begin() {
  m_lastWall = Clock::now();
  m_lastTimes = procbench::ThreadSchedulerTimes();
  m_lastKernel = ThreadKernelShare();
  m_longest = {};
  m_begun = Millis(m_lastWall.time_since_epoch()).count();
  Start(1);
}

Silence UiHeartbeat::End() {
  Stop();
  m_longest.from = m_begun;
  m_longest.to = SteadyMillis();
  return m_longest;
}

void UiHeartbeat::Notify() {
  const Clock::time_point wall = Clock::now();
  const procbench::SchedulerTimes times = procbench::ThreadSchedulerTimes();
  const KernelShare kernel = ThreadKernelShare();
  const Millis silence = wall - m_lastWall;
  m_longest.wall = std::max(m_longest.wall, silence.count());
  m_longest.lessCoreWaits =
      std::max(m_longest.lessCoreWaits, silence.count() - 1e3 * (times.waitingForCore - m_lastTimes.waitingForCore));
  if (const double ownWork = 1e3 * (times.onCore - m_lastTimes.onCore); ownWork > m_longest.ownWork) {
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

Silence SilenceRuns::Medians() const {
  return {.wall = Median(&Silence::wall),
          .lessCoreWaits = Median(&Silence::lessCoreWaits),
          .ownWork = Median(&Silence::ownWork)};
}

double SilenceRuns::Longest(double Silence::*part) const {
  double longest = 0;
  for (const Silence& run : m_runs) longest = std::max(longest, run.*part);
  return longest;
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
