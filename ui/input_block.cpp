#include "ui/input_block.h"

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <vector>

namespace ui {
namespace {

// The blocked top-level windows with the blocks standing on each.
struct Blocked {
  wxWeakRef<wxWindow> window;
  int holders = 0;
};

// The object as a T when it is one, told by its class information before any cast (the toolkit's
// wxDynamicCast casts first, which is undefined for an object of another class).
template <class T>
T* AsKindOf(wxObject* object) {
  return object != nullptr && object->IsKindOf(wxCLASSINFO(T)) ? static_cast<T*>(object) : nullptr;
}

bool IsUserInput(wxEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP || type == wxEVT_CHAR || type == wxEVT_CHAR_HOOK ||
      type == wxEVT_MOUSEWHEEL) {
    return true;
  }
  const wxMouseEvent* mouse = AsKindOf<wxMouseEvent>(&event);
  return mouse && mouse->IsButton();
}

// Swallows the user's input on its way to a blocked window, and vetoes its close box there (a disabled
// window would ignore it): a swallowed press never reaches a native control either, as the toolkit takes
// a handled event as the end of it.
class BlockedInputFilter : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& event) override {
    const bool closing = event.GetEventType() == wxEVT_CLOSE_WINDOW;
    if (!closing && !IsUserInput(event)) return Event_Skip;
    const wxWindow* target = AsKindOf<wxWindow>(event.GetEventObject());
    if (!target || !IsInputBlocked(target)) return Event_Skip;
    if (closing) {
      auto& close = static_cast<wxCloseEvent&>(event);
      if (!close.CanVeto()) return Event_Skip;
      close.Veto();
    }
    return Event_Processed;
  }
};

struct Blocking {
  std::vector<Blocked> windows;
  BlockedInputFilter filter;
  bool filterAdded = false;
};

Blocking& TheBlocking() {
  static Blocking blocking;
  return blocking;
}

wxWindow* TopLevelOf(const wxWindow* window) {
  return window ? wxGetTopLevelParent(const_cast<wxWindow*>(window)) : nullptr;
}

// A control of the window that holds the mouse for a press lets go of it, as it would on losing it to
// the system: the press's release would be swallowed, and the control would stay pressed.
void EndMouseCaptureIn(const wxWindow* topLevel) {
  wxWindow* capture = wxWindow::GetCapture();
  if (!capture || TopLevelOf(capture) != topLevel) return;
  capture->ReleaseMouse();
  wxMouseCaptureLostEvent lost(capture->GetId());
  lost.SetEventObject(capture);
  capture->GetEventHandler()->ProcessEvent(lost);
}

}  // namespace

InputBlock::InputBlock(wxWindow* window) : m_window(TopLevelOf(window)) {
  if (!m_window) return;
  Blocking& blocking = TheBlocking();
  const auto found = std::find_if(blocking.windows.begin(), blocking.windows.end(),
                                  [this](const Blocked& entry) { return entry.window.get() == m_window.get(); });
  if (found != blocking.windows.end()) {
    ++found->holders;
    return;
  }
  blocking.windows.push_back({m_window, 1});
  EndMouseCaptureIn(m_window.get());
  if (!blocking.filterAdded) {
    wxEvtHandler::AddFilter(&blocking.filter);
    blocking.filterAdded = true;
  }
}

InputBlock::~InputBlock() {
  Blocking& blocking = TheBlocking();
  for (Blocked& entry : blocking.windows) {
    if (m_window && entry.window.get() == m_window.get()) --entry.holders;
  }
  // Entries without holders go, and so do those of windows that have gone.
  std::erase_if(blocking.windows, [](const Blocked& entry) { return entry.holders <= 0 || !entry.window; });
  if (blocking.windows.empty() && blocking.filterAdded) {
    wxEvtHandler::RemoveFilter(&blocking.filter);
    blocking.filterAdded = false;
  }
}

bool IsInputBlocked(const wxWindow* window) {
  const wxWindow* topLevel = TopLevelOf(window);
  if (!topLevel) return false;
  const std::vector<Blocked>& windows = TheBlocking().windows;
  return std::any_of(windows.begin(), windows.end(),
                     [topLevel](const Blocked& entry) { return entry.holders > 0 && entry.window.get() == topLevel; });
}

}  // namespace ui
