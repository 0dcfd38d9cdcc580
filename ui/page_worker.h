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

namespace detail {
// The work's result; a default Result when it throws (logged).
template <class Result>
std::shared_ptr<Result> ResultOfWork(const std::function<Result()>& work) {
  auto result = std::make_shared<Result>();
  try {
    *result = work();
  } catch (const std::exception& e) {
    WriteLog("Worker failed: %s", e.what());
  } catch (...) {
    WriteLog("Worker failed: unknown exception");
  }
  return result;
}
}  // namespace detail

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
    std::shared_ptr<Result> result = detail::ResultOfWork(work);
    RunOnUiWhileAlive(target, [result, then = std::move(then), run = std::move(run)]() mutable {
      run = CDialog::RunHold();
      then(*result);
    });
  };
  return StartWorker(std::move(name), std::move(body));
}

// What a page shows of the token, read on a worker each time the page shows, so that the show itself
// waits for no device: the page shows at once and fills in what was read when it comes. Not a run: the
// page takes input meanwhile. A result comes to `show` on the UI thread only while the show it was
// read for lasts; a page hidden, or shown again, meanwhile drops it. A member of the page.
class ReadForShow {
 public:
  // UI thread, as the page shows; false when the worker could not start (nothing is read then).
  template <class Result>
  bool Start(CDialog& page, std::string name, std::function<Result()> read, std::function<void(Result&)> show) {
    const unsigned showNumber = ++m_shows;
    auto body = [this, showNumber, target = LiveWindow(page.GetWindow()), read = std::move(read),
                 show = std::move(show)]() mutable {
      std::shared_ptr<Result> result = detail::ResultOfWork(read);
      // The page outlives its window: while the window lives, so does this member.
      RunOnUiWhileAlive(target, [this, showNumber, result, show = std::move(show)] {
        if (showNumber == m_shows) show(*result);
      });
    };
    return StartWorker(std::move(name), std::move(body));
  }

  // UI thread, as the page hides: what is being read is not shown.
  void Drop() { ++m_shows; }

 private:
  unsigned m_shows = 0;
};

}  // namespace ui
