/*
 * Starts wxWidgets as the program does and runs a bench job on an event loop. It then shuts the
 * toolkit down in order.
 */
#include "bench/gui/bench_toolkit.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

#include "ui/toolkit_events.h"

namespace uibench {

int RunWithToolkit(char** argv, const std::function<int()>& job) {
  // Only argv[0] is passed, so the toolkit never parses a child's flags.
  int toolkitArgc = 1;
  // Set before wxEntryStart, so the toolkit sees them when it starts.
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("GDK_BACKEND", "x11", 1);
  // wxEntryStart needs an application object to exist already.
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "wx could not start: run under xvfb-run\n");
    return 1;
  }
  wxInitAllImageHandlers();
  ui::SendIdleAndUpdateEventsOnlyWhereAsked();  // as the program does
  int status = 0;
  {
    wxGUIEventLoop loop;
    // Keeps this loop active while the job runs, and closes it before OnExit and cleanup.
    wxEventLoopActivator activate(&loop);
    status = job();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return status;
}

}  // namespace uibench
