#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

// Worker threads, one per long operation. Each is counted while it runs, so that shutdown can wait
// for them a bounded time; every exception a worker lets out is caught and logged.
namespace ui {

// Starts body on a new thread; false (logged) when the thread cannot be started or shutdown has begun.
// The worker counts as ended once body has returned and what it captured has gone.
bool StartWorker(std::string name, std::function<void()> body);

// Waits until every worker has ended or the limit has passed; true when none is left running.
bool WaitForWorkers(std::chrono::milliseconds limit);

std::size_t RunningWorkerCount();

}  // namespace ui
