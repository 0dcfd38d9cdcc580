#include "tests/gui_support/input.h"

#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "tests/gui_support/event_pump.h"

namespace gui_test {
namespace {

constexpr auto kSettle = std::chrono::milliseconds(60);

}  // namespace

void FocusWindow(wxWindow* window) {
  if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window))) {
    top->Raise();
    // Without a window manager the pointer decides which window takes the keys.
    wxUIActionSimulator().MouseMove(top->ClientToScreen(wxPoint(2, 2)));
  }
  PumpEvents(kSettle);
  window->SetFocus();
  // A top-level window has the focus when one of its controls has it.
  PumpUntil(
      [window] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus == window || (window->IsTopLevel() && focus && wxGetTopLevelParent(focus) == window);
      },
      std::chrono::seconds(2));
}

void PressKey(wxWindow* window, int keyCode, int modifiers) {
  FocusWindow(window);
  wxUIActionSimulator().Char(keyCode, modifiers);
  PumpEvents(kSettle);
}

void TypeText(wxWindow* window, const wxString& text) {
  FocusWindow(window);
  wxUIActionSimulator().Text(text.utf8_str());
  PumpEvents(kSettle);
}

void MoveMouseTo(wxWindow* window, const wxPoint& point) {
  wxUIActionSimulator().MouseMove(window->ClientToScreen(point));
  PumpEvents(kSettle);
}

void ClickAt(wxWindow* window, const wxPoint& point) {
  if (wxWindow* top = wxGetTopLevelParent(window)) top->Raise();
  PumpEvents(kSettle);
  wxUIActionSimulator simulator;
  simulator.MouseMove(window->ClientToScreen(point));
  PumpEvents(kSettle);
  simulator.MouseClick();
  PumpEvents(kSettle);
}

}  // namespace gui_test
