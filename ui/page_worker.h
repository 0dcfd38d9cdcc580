#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/log.h"
#include "ui/dialog.h"
#include "ui/live_window.h"
#include "ui/ui_bridge.h"
#include "ui/worker_threads.h"

namespace ui {

// Runs work on a worker of its own as the page's one run (CDialog::BeginRun) and hands its result to
// `then` on the UI thread, only while the page's window still lives (a page's continuation may use the
// page then); the run has ended when `then` is called, so that `then` may begin the next one. Work that
// throws gives a default Result.
// Call on the UI thread; false when a run of the page goes on or the worker could not start (then
// nothing runs).
template <class Result>
bool RunForPage(CDialog& page, std::string name, std::function<Result()> work, std::function<void(Result&)> then) {
  std::optional<CDialog::RunHold> run = page.BeginRun();
  if (!run) return false;
  auto body = [target = LiveWindow(page.GetWindow()), run = std::move(*run), work = std::move(work),
               then = std::move(then)]() mutable {
    auto result = std::make_shared<Result>();
    try {
      *result = work();
    } catch (const std::exception& e) {
      WriteLog("Worker failed: %s", e.what());
    } catch (...) {
      WriteLog("Worker failed: unknown exception");
    }
    RunOnUiWhileAlive(target, [result, then = std::move(then), run = std::move(run)]() mutable {
      run = CDialog::RunHold();
      then(*result);
    });
  };
  return StartWorker(std::move(name), std::move(body));
}

}  // namespace ui
