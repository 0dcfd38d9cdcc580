#include "pages/certificate_request_run.h"

#include <utility>

#include "core/lang_text.h"
#include "pages/page_frame.h"
#include "pages/service_request.h"
#include "ui/worker_threads.h"

namespace pages {
namespace {

// The page's window as the call sees it: messages over it while it lives, the wait window around the
// call.
class PageRequestHost : public CertificateRequestHost {
 public:
  explicit PageRequestHost(CDialog::WindowHandle window) : m_window(std::move(window)) {}

  void ShowError(const std::wstring& text) override { Show(text, MB_ICONERROR); }
  void ShowInformation(const std::wstring& text) override { Show(text, MB_ICONINFORMATION); }
  void ShowWarning(const std::wstring& text) override { Show(text, MB_ICONWARNING); }
  void ShowNotice(const std::wstring& html) override { Show(html, MB_ICONINFORMATION); }
  void SessionLoggedOut() override {}
  ws::CallResult CallWhileWaiting(ws::ServiceContext& service, ws::Operation operation,
                                  const ws::TokenWsRequest& request, ws::Reporting reporting) override {
    return CallUnderWaitWindow(service, operation, request, reporting, 50);
  }

 private:
  void Show(const std::wstring& text, unsigned icon) {
    m_window.RunAndWait([&](CDialog& page) { page.MessageBox(text, LangText(L"90="), icon); });
  }

  CDialog::WindowHandle m_window;
};

// Ends a run on every way out of its worker: the next run allowed and the page unlocked, together on
// the UI thread while the window lives (so that no start slips in between), else at once.
class RunEnd {
 public:
  RunEnd(std::shared_ptr<std::atomic<bool>> running, CDialog::WindowHandle window,
         CertificateRequestRun::LockControls lockControls)
      : m_running(std::move(running)), m_window(std::move(window)), m_lockControls(std::move(lockControls)) {}
  ~RunEnd() {
    const bool delivered = m_window.RunAndWait([this](CDialog& page) {
      m_running->store(false);
      m_lockControls(page, false);
      if (m_accepted) page.EndDialog(IDOK);
    });
    if (!delivered) m_running->store(false);
  }
  RunEnd(const RunEnd&) = delete;
  RunEnd& operator=(const RunEnd&) = delete;

  void Accepted() { m_accepted = true; }

 private:
  std::shared_ptr<std::atomic<bool>> m_running;
  CDialog::WindowHandle m_window;
  CertificateRequestRun::LockControls m_lockControls;
  bool m_accepted = false;
};

}  // namespace

bool CertificateRequestRun::Start(CDialog& page, CertificateRequestCall call, LockControls lockControls) {
  if (m_running->exchange(true)) return false;
  lockControls(page, true);
  const CDialog::WindowHandle window = page.GetWindowHandle();
  const bool started = ui::StartWorker(
      "requestCertificate", [running = m_running, window, call = std::move(call), lockControls] {
        RunEnd end(running, window, lockControls);
        PageRequestHost host(window);
        if (RequestCertificate(host, call) == CertificateRequestOutcome::Accepted) end.Accepted();
      });
  if (started) return true;
  m_running->store(false);
  lockControls(page, false);
  ShowPageMessage(page, L"302=", MB_ICONERROR);
  return false;
}

}  // namespace pages
