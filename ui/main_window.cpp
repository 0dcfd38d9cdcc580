#include "ui/main_window.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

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

// Swallows the user's input on its way to the main window: a swallowed press never reaches a native
// control either, as the toolkit takes a handled event as the end of it.
class InputToMainWindowFilter : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& event) override {
    if (!IsUserInput(event)) return Event_Skip;
    auto* target = wxDynamicCast(event.GetEventObject(), wxWindow);
    wxWindow* main = GetMainWindow();
    if (!target || !main || wxGetTopLevelParent(target) != main) return Event_Skip;
    return Event_Processed;
  }

 private:
  static bool IsUserInput(const wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP || type == wxEVT_CHAR || type == wxEVT_CHAR_HOOK ||
        type == wxEVT_MOUSEWHEEL) {
      return true;
    }
    const auto* mouse = wxDynamicCast(&event, wxMouseEvent);
    return mouse && mouse->IsButton();
  }
};

struct InputBlocking {
  int holders = 0;
  InputToMainWindowFilter filter;
};
InputBlocking g_inputBlocking;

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
  if (g_disabling.window && g_disabling.wasEnabled) g_disabling.window->Enable();
  g_disabling.window = nullptr;
}

MainWindowInputBlock::MainWindowInputBlock() {
  if (g_inputBlocking.holders++ == 0) wxEvtHandler::AddFilter(&g_inputBlocking.filter);
}

MainWindowInputBlock::~MainWindowInputBlock() {
  if (--g_inputBlocking.holders == 0) wxEvtHandler::RemoveFilter(&g_inputBlocking.filter);
}

}  // namespace ui
