/*
 * Opens the main window in the bench's own process and waits for it to settle, and closes it. The
 * close paths end the window first, then finalise and unload the module, and then wait for the
 * workers and run the events they left behind.
 */
#include "bench/gui/main_window_session.h"

#include <chrono>

#include "app/keyward_dlg.h"
#include "bench/gui/page_show_timing.h"
#include "bench/gui/ui_heartbeat.h"
#include "tests/gui_support/event_pump.h"
#include "token/p11_globals.h"
#include "token/p11_session.h"
#include "ui/win_types.h"
#include "ui/worker_threads.h"

namespace uibench {

int CancelEveryModal::Enter(wxDialog*) { return IDCANCEL; }

void OpenWindow(std::unique_ptr<CKeywardDlg>& dlg, std::chrono::milliseconds limit) {
  dlg = std::make_unique<CKeywardDlg>();
  dlg->Create(nullptr, true);
  // The window counts as settled once its slot watcher has started and is the only running worker,
  // and every tree page exists. RunLoopUntil stops waiting once the limit has passed.
  RunLoopUntil([&] { return dlg->m_bSlotThreadStarted && ui::RunningWorkerCount() == 1 && PagesMadeAhead(*dlg); },
               limit);
}

void CloseWindowAndModule(std::unique_ptr<CKeywardDlg>& dlg) {
  dlg.reset();
  P11Finalize();
  P11UnloadModule();
  ui::WaitForWorkers(std::chrono::seconds(10));
  gui_test::PumpEvents();
}

void CloseWindowAndReloadModule(std::unique_ptr<CKeywardDlg>& dlg) {
  CloseWindowAndModule(dlg);
  g_activeSlotName.clear();
  P11LoadModule();
}

}  // namespace uibench
