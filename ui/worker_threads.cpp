#include "ui/worker_threads.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/log.h"
#include "ui/ui_bridge.h"

namespace ui {
namespace {

std::mutex g_mutex;
std::condition_variable g_workerEnded;
std::size_t g_running = 0;  // guarded by g_mutex

void RunWorker(const std::string& name, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    WriteLog("Worker %s failed: %s", name.c_str(), e.what());
  } catch (...) {
    WriteLog("Worker %s failed: unknown exception", name.c_str());
  }
}

}  // namespace

bool StartWorker(std::string name, std::function<void()> body) {
  if (IsShuttingDown()) {
    WriteLog("Worker %s not started: shutting down", name.c_str());
    return false;
  }
  {
    std::lock_guard lock(g_mutex);
    ++g_running;
  }
  try {
    std::thread([name, body = std::move(body)]() mutable {
      RunWorker(name, body);
      // What the worker held goes before it counts as ended (a page's run with it).
      body = nullptr;
      {
        std::lock_guard lock(g_mutex);
        --g_running;
      }
      g_workerEnded.notify_all();
    }).detach();
    return true;
  } catch (const std::system_error& e) {
    {
      std::lock_guard lock(g_mutex);
      --g_running;
    }
    WriteLog("Worker %s not started: %s", name.c_str(), e.what());
    return false;
  }
}

bool WaitForWorkers(std::chrono::milliseconds limit) {
  std::unique_lock lock(g_mutex);
  return g_workerEnded.wait_for(lock, limit, [] { return g_running == 0; });
}

std::size_t RunningWorkerCount() {
  std::lock_guard lock(g_mutex);
  return g_running;
}

}  // namespace ui
