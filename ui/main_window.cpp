#include "ui/main_window.h"

#include <wx/app.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "ui/focus_return.h"

namespace ui {
namespace {

wxWeakRef<wxWindow> g_mainWindow;

// The disabling that the standing disablers share.
struct Disabling {
  int holders = 0;
  wxWeakRef<wxWindow> window;
  bool wasEnabled = true;
};
Disabling g_disabling;

}  // namespace

void SetMainWindow(wxWindow* window) { g_mainWindow = window; }

wxWindow* GetMainWindow() {
  if (g_mainWindow) return g_mainWindow.get();
  return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

MainWindowDisabler::MainWindowDisabler() {
  if (g_disabling.holders++ > 0) return;
  g_disabling.window = GetMainWindow();
  if (!g_disabling.window) return;
  g_disabling.wasEnabled = g_disabling.window->IsThisEnabled();
  g_disabling.window->Disable();
}

MainWindowDisabler::~MainWindowDisabler() {
  if (--g_disabling.holders > 0) return;
  if (g_disabling.window && g_disabling.wasEnabled) {
    g_disabling.window->Enable();
    // Disabled, the window lost its focused control for good.
    ReturnFocusSoon(g_disabling.window);
  }
  g_disabling.window = nullptr;
}

}  // namespace ui
