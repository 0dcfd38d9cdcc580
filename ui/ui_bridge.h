#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "ui/win_types.h"

// The one way from a worker thread to the windows. Worker threads never touch a window: they hand the
// window work to the UI thread, either posted (RunOnUi) or waited for with its result (RunOnUiAndWait,
// for modal pages and message boxes that a worker runs). Once shutdown has begun nothing new reaches
// the UI thread and every waiting call returns IDCANCEL at once, so no worker can hang on a UI thread
// that is about to stop.
namespace ui {

// True on the thread that runs the windows.
bool IsUiThread();

// Runs fn later on the UI thread, in the order of posting. Dropped once shutdown has begun (also when
// it was posted before but has not run yet). An exception from fn is logged.
void RunOnUi(std::function<void()> fn);

// Like RunOnUi, but also runs after shutdown has begun, for closing a window that a worker leaves
// behind; fn must not open anything.
void RunOnUiForCleanup(std::function<void()> fn);

// Starts shutdown: waiting calls return at once (pending ones never run), later calls are refused.
void BeginShutdown();
bool IsShuttingDown();

namespace detail {
// Runs fn on the UI thread (directly when called there) and waits for it; false when it did not run
// because shutdown has begun or there is no application. An exception from fn reaches the caller.
bool RunOnUiAndWaitFor(const std::function<void()>& fn);
}  // namespace detail

// Runs fn on the UI thread and returns its result. When shutdown has begun, fn does not run and the
// result is IDCANCEL for an int result (a dialog's end code, a message box's answer), else a default
// value (false, empty).
template <class Fn>
std::invoke_result_t<Fn&> RunOnUiAndWait(Fn&& fn) {
  using Result = std::invoke_result_t<Fn&>;
  if constexpr (std::is_void_v<Result>) {
    detail::RunOnUiAndWaitFor([&fn] { fn(); });
  } else {
    std::optional<Result> result;
    if (detail::RunOnUiAndWaitFor([&fn, &result] { result.emplace(fn()); })) return std::move(*result);
    if constexpr (std::is_same_v<Result, int>) {
      return IDCANCEL;
    } else {
      return Result{};
    }
  }
}

}  // namespace ui
