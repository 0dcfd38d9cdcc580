#pragma once

#include <wx/window.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/log.h"
#include "ui/live_window.h"
#include "ui/ui_bridge.h"
#include "ui/worker_threads.h"

namespace ui {

// Runs work on a worker of its own and hands its result to `then` on the UI thread, only while the
// window still lives (a page's continuation may use the page then). Work that throws gives a
// default Result.
// Call on the UI thread; false when the worker could not start (then nothing runs).
template <class Result>
bool RunForWindow(wxWindow* window, std::string name, std::function<Result()> work,
                  std::function<void(Result&)> then) {
  auto body = [target = LiveWindow(window), work = std::move(work), then = std::move(then)]() mutable {
    auto result = std::make_shared<Result>();
    try {
      *result = work();
    } catch (const std::exception& e) {
      WriteLog("Worker failed: %s", e.what());
    } catch (...) {
      WriteLog("Worker failed: unknown exception");
    }
    RunOnUiWhileAlive(target, [result, then = std::move(then)] { then(*result); });
  };
  return StartWorker(std::move(name), std::move(body));
}

}  // namespace ui
