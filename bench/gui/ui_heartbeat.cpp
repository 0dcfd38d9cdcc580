/*
 * Measures the UI thread's longest silence as the gap between beats of a 1 ms timer. The thread's
 * scheduler times and resource usage split each gap into the machine's waits and the thread's own
 * work. The GLib default context's poll is wrapped so that the armed heartbeat learns how late the
 * idle event loop woke. Begin and End must run on the same thread.
 */
#include "bench/gui/ui_heartbeat.h"

#include <glib.h>
#include <wx/evtloop.h>

#include <sys/resource.h>

#include <algorithm>

#include "bench/support/bound_check.h"

namespace uibench {
namespace {

constexpr std::chrono::milliseconds kBeat{1};

// The heartbeat armed on this thread, told of the event loop's waits, and the poll they are made with.
thread_local UiHeartbeat* armedHeartbeat = nullptr;
GPollFunc plainPoll = nullptr;

gint WatchedPoll(GPollFD* fds, guint count, gint timeout) {
  const Clock::time_point start = Clock::now();
  const gint ready = plainPoll(fds, count, timeout);
  if (armedHeartbeat) armedHeartbeat->EventLoopWaited(start, Clock::now());
  return ready;
}

}  // namespace

double SteadyMillis() { return Millis(Clock::now().time_since_epoch()).count(); }

void UiHeartbeat::Begin() {
  m_lastWall = Clock::now();
  m_lastTimes = procbench::ThreadSchedulerTimes();
  m_lastKernel = ThreadKernelShare();
  m_lateWake = {};
  m_longest = {};
  m_begun = Millis(m_lastWall.time_since_epoch()).count();
  GMainContext* loop = g_main_context_default();
  // The wrapper is installed only when it is absent, so plainPoll keeps the context's own poll
  // across repeated Begins. Storing WatchedPoll in plainPoll would make it call itself.
  if (g_main_context_get_poll_func(loop) != WatchedPoll) {
    plainPoll = g_main_context_get_poll_func(loop);
    g_main_context_set_poll_func(loop, WatchedPoll);
  }
  armedHeartbeat = this;
  Start(kBeat.count());
}

Silence UiHeartbeat::End() {
  Stop();
  armedHeartbeat = nullptr;
  // The witness's median run is taken about this span, from Begin to End.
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
  // Example: a 40 ms gap, with 10 ms of it waiting for a core and 5 ms woken late, counts as 25
  // ms.
  const double coreWaits = 1e3 * (times.waitingForCore - m_lastTimes.waitingForCore);
  m_longest.lessMachineWaits =
      std::max(m_longest.lessMachineWaits, silence.count() - coreWaits - Millis(m_lateWake).count());
  // The kernel time and faults are taken from the same gap, so that Report can show where the
  // longest stretch of own work went.
  if (const double ownWork = 1e3 * (times.onCore - m_lastTimes.onCore); ownWork > m_longest.ownWork) {
    m_longest.ownWork = ownWork;
    m_longest.ownWorkFrom = Millis(m_lastWall.time_since_epoch()).count();
    m_longest.ownWorkTo = Millis(wall.time_since_epoch()).count();
    m_longest.ownWorkInKernel = (kernel.inKernel - m_lastKernel.inKernel).count();
    m_longest.ownWorkMinorFaults = kernel.minorFaults - m_lastKernel.minorFaults;
    m_longest.ownWorkMajorFaults = kernel.majorFaults - m_lastKernel.majorFaults;
  }
  m_lastWall = wall;
  m_lateWake = {};
  m_lastTimes = times;
  m_lastKernel = kernel;
}

void UiHeartbeat::EventLoopWaited(Clock::time_point from, Clock::time_point to) {
  // Only the time past the next beat's due moment counts as late. Example: with the last beat at
  // 100 ms and a poll from 100.2 to 104 ms, the beat is due at 101 ms, so the wake is 3 ms late.
  const Clock::time_point due = std::max(from, m_lastWall + kBeat);
  if (to > due) m_lateWake += to - due;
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
          .lessMachineWaits = Median(&Silence::lessMachineWaits),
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
  // When done already holds, this returns without starting a nested loop. Otherwise it returns
  // done's value at the last timer check, which is false if the limit passed first.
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
