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

// Swallows the user's input on its way to the main window, and vetoes the close box there (a disabled
// window would ignore it): a swallowed press never reaches a native control either, as the toolkit takes
// a handled event as the end of it.
class InputToMainWindowFilter : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& event) override {
    const bool closing = event.GetEventType() == wxEVT_CLOSE_WINDOW;
    if (!closing && !IsUserInput(event)) return Event_Skip;
    auto* target = wxDynamicCast(event.GetEventObject(), wxWindow);
    wxWindow* main = GetMainWindow();
    if (!target || !main || wxGetTopLevelParent(target) != main) return Event_Skip;
    if (closing) {
      auto& close = static_cast<wxCloseEvent&>(event);
      if (!close.CanVeto()) return Event_Skip;
      close.Veto();
    }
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

// A control of the main window that holds the mouse for a press lets go of it, as it would on losing it
// to the system: the press's release would be swallowed, and the control would stay pressed.
void EndMouseCaptureInMainWindow() {
  wxWindow* capture = wxWindow::GetCapture();
  wxWindow* main = GetMainWindow();
  if (!capture || !main || wxGetTopLevelParent(capture) != main) return;
  capture->ReleaseMouse();
  wxMouseCaptureLostEvent lost(capture->GetId());
  lost.SetEventObject(capture);
  capture->GetEventHandler()->ProcessEvent(lost);
}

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
  if (g_inputBlocking.holders++ > 0) return;
  EndMouseCaptureInMainWindow();
  wxEvtHandler::AddFilter(&g_inputBlocking.filter);
}

MainWindowInputBlock::~MainWindowInputBlock() {
  if (--g_inputBlocking.holders == 0) wxEvtHandler::RemoveFilter(&g_inputBlocking.filter);
}

}  // namespace ui
