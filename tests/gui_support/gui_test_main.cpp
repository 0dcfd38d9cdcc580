// The main of every GUI test binary: wx is started once on a display of the process's own, the tests
// run on the UI thread, and wx is shut down after them. Listing the tests needs no display.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/test_app.h"
#include "tests/gui_support/private_display.h"
#include "tests/support/test_settings.h"
#include "ui/modal_stack.h"
#include "ui/toolkit_events.h"
#include "ui/ui_bridge.h"
#include "ui/wait_dialog.h"
#include "ui/web_view.h"
#include "ui/worker_threads.h"

namespace {

// wx assertions fail the test that made them instead of opening a window; one made on another thread
// (a worker that touched what only the UI thread may) fails the test running at the time.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion " << cond << " in " << func << ": " << msg
                                         << (wxIsMainThread() ? "" : " (off the UI thread)");
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

  // Logs and settings of the whole run stay in a folder of its own.
  testing_support::TestEnvironment environment;
  gui_test::PrivateDisplay display;
  if (!display.ok()) {
    std::fprintf(stderr, "no display of the test's own: the GUI tests do not share one\n");
    return 1;
  }
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("GDK_BACKEND", "x11", 1);
  // Web views run with the program's engine settings.
  ui::PrepareWebEngine();
  // No animated colour changes: what a test checks is on the screen at once.
  const std::filesystem::path config = environment.dir() / "config";
  std::filesystem::create_directories(config / "gtk-3.0");
  // The desktop's interface font when the run names one (KW_TEST_DESKTOP_FONT="Cantarell 11"), else the
  // toolkit's own.
  std::string gtkSettings = "[Settings]\ngtk-enable-animations=0\n";
  if (const char* font = std::getenv("KW_TEST_DESKTOP_FONT"); font && *font) gtkSettings += "gtk-font-name=" + std::string(font) + "\n";
  testing_support::WriteFile(config / "gtk-3.0" / "settings.ini", gtkSettings);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);

  wxApp::SetInstance(new gui_test::TestApp);
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "wx could not start on display \"%s\"\n", display.name().c_str());
    return 1;
  }
  wxSetAssertHandler(FailOnAssert);
  wxInitAllImageHandlers();
  ui::SendIdleAndUpdateEventsOnlyWhereAsked();  // as the program does
  // In the program's order: its main window's modal run is followed from its start, the questions once
  // its window is up.
  ui::TrackModalRuns();
  CWaitDialog::FollowQuestions();

  int result = 0;
  {
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    result = RUN_ALL_TESTS();
    // A worker a test left running (its page gone) may still wait for the UI thread: as the program
    // does at exit, its waits are let go and it is waited for, so that nothing outlives the process's
    // statics.
    ui::BeginShutdown();
    if (!ui::WaitForWorkers(gui_test::kConditionLimit)) {
      std::fprintf(stderr, "workers still running after the tests: %zu\n", ui::RunningWorkerCount());
    }
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
