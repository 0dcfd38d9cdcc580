#include "update/update_controller.h"

#include <exception>

#include "core/log.h"
#include "update/update_runs.h"

namespace update {

UpdateController::UpdateController(UpdateView& view, std::atomic<bool>& updateReady, std::string ownVersion)
    : m_view(view), m_updateReady(updateReady), m_ownVersion(std::move(ownVersion)) {}

UpdateController::~UpdateController() {
  Stop();
  WaitForChecks();
}

void UpdateController::SetBaseUrl(std::wstring configured) {
  const std::lock_guard lock(m_mutex);
  m_baseUrl = std::move(configured);
}

std::wstring UpdateController::baseUrl() const {
  const std::lock_guard lock(m_mutex);
  return m_baseUrl;
}

void UpdateController::StartAutomaticCheck() {
  Launch([this](const std::shared_ptr<DownloadSession>& session, const CheckInputs& inputs) {
    RunAutomaticCheck(*session, inputs, m_view, m_updateReady);
  });
}

void UpdateController::StartManualCheck() {
  Launch([this](const std::shared_ptr<DownloadSession>& session, const CheckInputs& inputs) {
    try {
      RunManualCheck(*session, inputs, m_view, m_updateReady);
    } catch (...) {
      if (IsCurrent(session)) m_view.ShowIdle();
      throw;
    }
    if (IsCurrent(session)) m_view.ShowIdle();
  });
}

void UpdateController::Stop() {
  const std::lock_guard lock(m_mutex);
  if (m_session) m_session->Close();
}

void UpdateController::WaitForChecks() {
  std::list<Worker> workers;
  {
    const std::lock_guard lock(m_mutex);
    workers.swap(m_workers);
  }
  for (Worker& worker : workers) worker.thread.join();
}

std::shared_ptr<DownloadSession> UpdateController::OpenSession() {
  if (m_session) m_session->Close();
  m_session = std::make_shared<DownloadSession>();
  return m_session;
}

bool UpdateController::IsCurrent(const std::shared_ptr<DownloadSession>& session) const {
  const std::lock_guard lock(m_mutex);
  return m_session == session;
}

template <typename Work>
void UpdateController::Launch(Work work) {
  const std::lock_guard lock(m_mutex);
  JoinFinishedWorkers();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, work = std::move(work), session = OpenSession(), configured = m_baseUrl, finished] {
    try {
      work(session, CheckInputs{ChooseBaseUrl(configured), m_ownVersion});
    } catch (const std::exception& error) {
      WriteLog("Update: the check ended with an exception: %s", error.what());
    } catch (...) {
      WriteLog("Update: the check ended with an exception");
    }
    *finished = true;
  });
  m_workers.push_back(Worker{std::move(thread), std::move(finished)});
}

void UpdateController::JoinFinishedWorkers() {
  for (auto worker = m_workers.begin(); worker != m_workers.end();) {
    if (*worker->finished) {
      worker->thread.join();
      worker = m_workers.erase(worker);
    } else {
      ++worker;
    }
  }
}

}  // namespace update
