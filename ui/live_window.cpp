#include "ui/live_window.h"

#include "ui/ui_bridge.h"

namespace ui {

void RunOnUiWhileAlive(const LiveWindow& window, std::function<void()> fn) {
  // Posted for clean-up too, so that the weak reference is let go on the UI thread even once shutdown
  // has begun; the result itself is dropped then.
  RunOnUiForCleanup([tracked = window.m_window, fn = std::move(fn)] {
    const bool alive = tracked->get() != nullptr;
    // A copy the worker still holds must not be tracking a window when it goes.
    tracked->Release();
    if (alive && !IsShuttingDown()) fn();
  });
}

}  // namespace ui
