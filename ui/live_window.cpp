#include "ui/live_window.h"

#include "ui/ui_bridge.h"

namespace ui {

void RunOnUiWhileAlive(const LiveWindow& window, std::function<void()> fn) {
  RunOnUi([tracked = window.m_window, fn = std::move(fn)] {
    const bool alive = tracked->get() != nullptr;
    // A copy the worker still holds must not be tracking a window when it goes.
    tracked->Release();
    if (alive) fn();
  });
}

}  // namespace ui
