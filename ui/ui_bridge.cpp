#include "ui/ui_bridge.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <utility>

#include "core/log.h"

namespace ui {
namespace {

// One call a worker waits for.
struct WaitedCall {
  enum class State { Queued, Running, Done, Dropped };
  std::function<void()> fn;
  State state = State::Queued;
  std::exception_ptr error;
};

std::atomic<bool> g_shuttingDown{false};
std::mutex g_mutex;
std::condition_variable g_stateChanged;
std::list<std::shared_ptr<WaitedCall>> g_waitedCalls;  // guarded by g_mutex

void RunLogged(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    WriteLog("UI call failed: %s", e.what());
  } catch (...) {
    WriteLog("UI call failed: unknown exception");
  }
}

// A call queued for the UI thread, which it owns with what it captured: they go with the event, on the
// UI thread, whether it ran or was dropped. (CallAfter would copy the call, and leave the poster a copy
// of what it captured to give up on its own thread, perhaps after the UI thread's: the last owner.)
class PostedCall final : public wxAsyncMethodCallEvent {
 public:
  PostedCall(wxObject* target, std::function<void()> fn) : wxAsyncMethodCallEvent(target), m_fn(std::move(fn)) {}

  wxEvent* Clone() const override { return new PostedCall(*this); }
  void Execute() override { m_fn(); }

 private:
  std::function<void()> m_fn;
};

bool Post(std::function<void()> fn) {
  if (!wxTheApp) {
    WriteLog("UI call dropped: no application");
    return false;
  }
  wxTheApp->QueueEvent(new PostedCall(wxTheApp, std::move(fn)));
  return true;
}

void RunWaitedCall(const std::shared_ptr<WaitedCall>& call) {
  {
    std::lock_guard lock(g_mutex);
    if (call->state != WaitedCall::State::Queued) return;
    call->state = WaitedCall::State::Running;
  }
  try {
    call->fn();
  } catch (...) {
    call->error = std::current_exception();
  }
  {
    std::lock_guard lock(g_mutex);
    call->state = WaitedCall::State::Done;
  }
  g_stateChanged.notify_all();
}

}  // namespace

bool IsUiThread() { return wxIsMainThread(); }

void RunOnUi(std::function<void()> fn) {
  if (g_shuttingDown) return;
  Post([fn = std::move(fn)] {
    if (!g_shuttingDown) RunLogged(fn);
  });
}

void RunOnUiForCleanup(std::function<void()> fn) {
  Post([fn = std::move(fn)] { RunLogged(fn); });
}

void BeginShutdown() {
  {
    std::lock_guard lock(g_mutex);
    g_shuttingDown = true;
    for (const auto& call : g_waitedCalls) {
      if (call->state == WaitedCall::State::Queued) call->state = WaitedCall::State::Dropped;
    }
  }
  g_stateChanged.notify_all();
}

bool IsShuttingDown() { return g_shuttingDown; }

namespace detail {

bool RunOnUiAndWaitFor(const std::function<void()>& fn) {
  if (g_shuttingDown) return false;
  if (IsUiThread()) {
    fn();
    return true;
  }
  auto call = std::make_shared<WaitedCall>();
  call->fn = fn;
  {
    std::lock_guard lock(g_mutex);
    if (g_shuttingDown) return false;
    g_waitedCalls.push_back(call);
  }
  if (!Post([call] { RunWaitedCall(call); })) {
    std::lock_guard lock(g_mutex);
    call->state = WaitedCall::State::Dropped;
  }
  std::unique_lock lock(g_mutex);
  g_stateChanged.wait(lock, [&call] {
    return call->state == WaitedCall::State::Done || call->state == WaitedCall::State::Dropped;
  });
  g_waitedCalls.remove(call);
  const bool ran = call->state == WaitedCall::State::Done;
  // The error is taken out of the call: the UI thread lets its share of the call go when it likes, and
  // the exception must be freed only where it is caught (its count of owners lives in the C++ runtime,
  // whose order between the threads ThreadSanitizer cannot see).
  const std::exception_ptr error = std::exchange(call->error, nullptr);
  lock.unlock();
  if (error) std::rethrow_exception(error);
  return ran;
}

}  // namespace detail
}  // namespace ui
