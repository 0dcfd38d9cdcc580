#include "app/keyward_app.h"

#include <wx/image.h>

#include <chrono>
#include <cstdlib>

#include "app/keyward_dlg.h"
#include "core/lang_text.h"
#include "core/log.h"
#include "platform/temp_folder.h"
#include "token/p11_session.h"
#include "ui/message_box.h"
#include "ui/ui_bridge.h"
#include "ui/worker_threads.h"

namespace {

// How long the end of the run waits for workers still running (a service call, a download).
constexpr std::chrono::seconds kWorkerWait{5};

}  // namespace

bool CKeywardApp::OnInit() {
  wxInitAllImageHandlers();
  return true;
}

int CKeywardApp::OnRun() {
  InitInstance();
  // A worker still running (a service call that has not timed out) must not meet the process's own
  // clean-up: the process ends here without it.
  if (ui::RunningWorkerCount() > 0) std::quick_exit(m_exitCode);
  return m_exitCode;
}

bool CKeywardApp::InitInstance() {
  m_exitCode = RunKeyward(m_instanceChecker);
  return false;
}

int RunKeyward(std::unique_ptr<wxSingleInstanceChecker>& instanceChecker) {
  // The lock lives in the user's private folder, so one copy runs per user.
  instanceChecker = std::make_unique<wxSingleInstanceChecker>();
  if (!instanceChecker->Create(kSingleInstanceName, GetPrivateTempPath())) {
    WriteLog("The single-instance lock could not be made; the program runs without it");
  } else if (instanceChecker->IsAnotherRunning()) {
    return 0;
  }
  if (P11LoadModule() == 0) {
    ui::MessageBox(nullptr, L"Please setup the middleware of USBToken", wxTheApp->GetAppDisplayName().ToStdWstring(),
                   MB_OK);
    return 1;
  }
  {
    CKeywardDlg dialog;
    dialog.DoModal(nullptr);
    // Workers still running get a bounded time to end; the module is unloaded only once no call is
    // inside it (P11UnloadModule waits for that, and leaves it loaded when a call does not end).
    ui::BeginShutdown();
    if (!ui::WaitForWorkers(kWorkerWait)) WriteLog("Workers still running at exit: %zu", ui::RunningWorkerCount());
    P11UnloadModule();
    RemoveLanguageTextCopy();
  }
  return 0;
}
