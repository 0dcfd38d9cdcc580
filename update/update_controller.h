#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "update/download_session.h"
#include "update/update_view.h"

namespace update {

// The checks of the update page, below its window: the configured base, one session per check, the
// workers, and the ready flag the main window's timer polls. Callable from any thread.
//
// A new check closes the session a check before it may have left open (so an automatic check still
// running when Update is pressed ends, silently, and never shares the manual check's session); Stop
// closes the current one. Destruction closes it and waits for the workers, which end within about a
// second of it.
class UpdateController {
 public:
  UpdateController(UpdateView& view, std::atomic<bool>& updateReady, std::string ownVersion);
  ~UpdateController();
  UpdateController(const UpdateController&) = delete;
  UpdateController& operator=(const UpdateController&) = delete;

  // The base from the downloaded configuration (empty: the built-in default; taken only when https).
  void SetBaseUrl(std::wstring configured);
  std::wstring baseUrl() const;

  void StartAutomaticCheck();
  void StartManualCheck();  // the view's ShowIdle follows its end unless a newer check has begun
  void Stop();              // Stop and Cancel: closes the current session

  // Waits until every check started so far has ended.
  void WaitForChecks();

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };

  std::shared_ptr<DownloadSession> OpenSession();
  bool IsCurrent(const std::shared_ptr<DownloadSession>& session) const;
  template <typename Work>
  void Launch(Work work);
  void JoinFinishedWorkers();

  UpdateView& m_view;
  std::atomic<bool>& m_updateReady;
  const std::string m_ownVersion;

  mutable std::mutex m_mutex;
  std::wstring m_baseUrl;
  std::shared_ptr<DownloadSession> m_session;
  std::list<Worker> m_workers;
};

}  // namespace update
