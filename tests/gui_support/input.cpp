#include "tests/gui_support/input.h"

#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <cctype>
#include <functional>
#include <string>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/window_manager.h"

namespace gui_test {
namespace {

// Counts the input events of a kind that reach the program (anywhere in it) while it stands, before any
// handler or filter of the program sees them.
class InputWatch : public wxEventFilter {
 public:
  explicit InputWatch(std::function<bool(const wxEvent&)> matches) : m_matches(std::move(matches)) {
    wxEvtHandler::AddFilter(this);
  }
  ~InputWatch() override { wxEvtHandler::RemoveFilter(this); }
  InputWatch(const InputWatch&) = delete;
  InputWatch& operator=(const InputWatch&) = delete;

  int FilterEvent(wxEvent& event) override {
    if (m_matches(event)) ++m_count;
    return Event_Skip;
  }
  int count() const { return m_count; }

  // Runs the UI until `wanted` events have come; a failure naming what was sent otherwise.
  void AwaitDelivery(int wanted, const std::string& what) const {
    if (!PumpUntil([this, wanted] { return m_count >= wanted; })) {
      ADD_FAILURE() << what << " did not reach the program within " << kConditionLimit.count() << " s";
    }
  }

 private:
  std::function<bool(const wxEvent&)> m_matches;
  int m_count = 0;
};

bool IsKeyDown(const wxEvent& event) {
  return event.GetEventType() == wxEVT_CHAR_HOOK || event.GetEventType() == wxEVT_KEY_DOWN;
}

int KeyCodeOf(const wxEvent& event) { return static_cast<const wxKeyEvent&>(event).GetKeyCode(); }

bool IsModifierKey(int keyCode) {
  return keyCode == WXK_SHIFT || keyCode == WXK_CONTROL || keyCode == WXK_ALT || keyCode == WXK_RAW_CONTROL;
}

// The key code the toolkit reports for a key pressed with this code (letters come upper case).
int ReportedKeyCode(int keyCode) {
  return keyCode < 128 && std::isalpha(keyCode) ? std::toupper(keyCode) : keyCode;
}

}  // namespace

void FocusWindow(wxWindow* window) {
  if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window))) {
    top->Raise();
    // Without a window manager the pointer decides which window takes the keys.
    MoveMouseTo(top, wxPoint(2, 2));
  }
  window->SetFocus();
  // A top-level window has the focus when one of its controls has it.
  const bool focused = PumpUntil(
      [window] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus == window || (window->IsTopLevel() && focus && wxGetTopLevelParent(focus) == window);
      });
  if (!focused) ADD_FAILURE() << "the window " << window->GetName() << " did not take the focus";
}

void PressKey(wxWindow* window, int keyCode, int modifiers) {
  FocusWindow(window);
  PressKeyAsIs(keyCode, modifiers);
}

void PressKeyAsIs(int keyCode, int modifiers) {
  const int reported = ReportedKeyCode(keyCode);
  // The key counts as delivered once the program has it, before its handlers: one that is held back
  // there (or starts work that holds input back) has reached the program all the same.
  const InputWatch watch([reported](const wxEvent& event) { return IsKeyDown(event) && KeyCodeOf(event) == reported; });
  wxUIActionSimulator().Char(keyCode, modifiers);
  watch.AwaitDelivery(1, "the key " + std::to_string(keyCode));
  PumpEvents();
}

void TypeText(wxWindow* window, const wxString& text) {
  FocusWindow(window);
  TypeTextAsIs(text);
}

void TypeTextAsIs(const wxString& text) {
  const InputWatch watch([](const wxEvent& event) {
    return event.GetEventType() == wxEVT_KEY_DOWN && !IsModifierKey(KeyCodeOf(event));
  });
  wxUIActionSimulator().Text(text.utf8_str());
  watch.AwaitDelivery(static_cast<int>(text.length()), "the text \"" + text.ToStdString() + "\"");
  PumpEvents();
}

void MoveMouseTo(wxWindow* window, const wxPoint& point) {
  // A window just shown has its place on the screen only once the X server shows it (under a window
  // manager, once that has placed it): a point read before lies off the window.
  if (!PumpUntil([window] { return IsShownByServer(*window); })) {
    ADD_FAILURE() << "the window " << window->GetName() << " did not show within " << kConditionLimit.count() << " s";
    return;
  }
  const wxPoint target = window->ClientToScreen(point);
  if (wxGetMousePosition() == target) return;
  const InputWatch watch([](const wxEvent& event) {
    return event.GetEventType() == wxEVT_MOTION || event.GetEventType() == wxEVT_ENTER_WINDOW;
  });
  wxUIActionSimulator().MouseMove(target);
  watch.AwaitDelivery(1, "the pointer's move to " + std::to_string(target.x) + "," + std::to_string(target.y));
  PumpEvents();
}

void ClickAt(wxWindow* window, const wxPoint& point) {
  if (wxWindow* top = wxGetTopLevelParent(window)) top->Raise();
  MoveMouseTo(window, point);
  const InputWatch watch([](const wxEvent& event) { return event.GetEventType() == wxEVT_LEFT_UP; });
  wxUIActionSimulator().MouseClick();
  watch.AwaitDelivery(1, "the click");
  PumpEvents();
}

}  // namespace gui_test
