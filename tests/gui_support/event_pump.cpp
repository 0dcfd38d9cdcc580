/*
 * Drives the wx event loop from tests. Each round dispatches what the active loop has pending,
 * then the application's pending events and idle handling. It checks a done predicate after each
 * round and sleeps about 2 ms between rounds until the predicate holds or the limit passes.
 */
#include "tests/gui_support/event_pump.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

namespace gui_test {
namespace {

void HandleWaitingEvents() {
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
    while (loop->Pending()) loop->Dispatch();
  }
  if (wxTheApp) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
}

}  // namespace

void PumpEvents(std::chrono::milliseconds duration) {
  // A predicate that is never true makes the pump run for the whole duration.
  PumpUntil([] { return false; }, duration);
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    HandleWaitingEvents();
    // The predicate is checked after events are handled, so it can pass on the first round even
    // with a zero limit.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    wxMilliSleep(2);
  }
}

}  // namespace gui_test
