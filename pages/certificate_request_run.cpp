#include "pages/certificate_request_run.h"

#include <optional>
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

// Ends a run on every way out of its worker: the run ended and the page unlocked, together on the UI
// thread while the window lives (so that no start slips in between), else at once.
class RunEnd {
 public:
  RunEnd(CDialog::RunHold run, CDialog::WindowHandle window, LockControls lockControls)
      : m_run(std::move(run)), m_window(std::move(window)), m_lockControls(std::move(lockControls)) {}
  ~RunEnd() {
    m_window.RunAndWait([this](CDialog& page) {
      m_run = CDialog::RunHold();
      m_lockControls(page, false);
      if (m_accepted) page.EndDialog(IDOK);
    });
  }
  RunEnd(const RunEnd&) = delete;
  RunEnd& operator=(const RunEnd&) = delete;

  void Accepted() { m_accepted = true; }

 private:
  CDialog::RunHold m_run;
  CDialog::WindowHandle m_window;
  LockControls m_lockControls;
  bool m_accepted = false;
};

}  // namespace

bool StartCertificateRequest(CDialog& page, CertificateRequestCall call, LockControls lockControls) {
  std::optional<CDialog::RunHold> run = page.BeginRun();
  if (!run) return false;
  lockControls(page, true);
  const CDialog::WindowHandle window = page.GetWindowHandle();
  const bool started = ui::StartWorker(
      "requestCertificate", [run = std::move(*run), window, call = std::move(call), lockControls]() mutable {
        RunEnd end(std::move(run), window, lockControls);
        PageRequestHost host(window);
        if (RequestCertificate(host, call) == CertificateRequestOutcome::Accepted) end.Accepted();
      });
  if (started) return true;
  lockControls(page, false);
  ShowPageMessage(page, L"302=", MB_ICONERROR);
  return false;
}

}  // namespace pages
