#include "app/keyward_app.h"

#include <wx/image.h>

#include <chrono>
#include <cstdlib>

#include "app/keyward_dlg.h"
#include "core/lang_text.h"
#include "core/log.h"
#include "platform/temp_folder.h"
#include "token/p11_session.h"
#include "ui/font_configuration.h"
#include "ui/message_box.h"
#include "ui/toolkit_events.h"
#include "ui/ui_bridge.h"
#include "ui/worker_threads.h"
#include "ws/call_cut_off.h"

namespace {

// How long the end of the run waits for the workers once their service calls and downloads are cut off.
constexpr std::chrono::seconds kWorkerWait{5};

}  // namespace

bool CKeywardApp::Initialize(int& argc, wxChar** argv) {
  if (!wxApp::Initialize(argc, argv)) return false;
  // The environment is now as the toolkit wants it, and stays so (app/main.cpp): threads may read it.
  ui::StartReadingFontConfiguration();
  return true;
}

bool CKeywardApp::OnInit() {
  wxInitAllImageHandlers();
  ui::SendIdleAndUpdateEventsOnlyWhereAsked();
  return true;
}

int CKeywardApp::OnRun() {
  InitInstance();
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
    // Every worker ends before anything it uses goes: their waits for the windows return at once, their
    // service calls are cut off, and the module finalised by the close fails their token calls.
    ui::BeginShutdown();
    ws::CutOffCalls();
    if (!ui::WaitForWorkers(kWorkerWait)) {
      // One that does not end (a module that does not return) must not meet the window's or the module's
      // end: the process ends here, with all of them in place.
      WriteLog("Workers still running at exit: %zu; the program ends with them", ui::RunningWorkerCount());
      RemoveLanguageTextCopy();
      std::quick_exit(EXIT_FAILURE);
    }
    P11UnloadModule();
    RemoveLanguageTextCopy();
  }
  return 0;
}
