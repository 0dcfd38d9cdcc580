#include "ui/input_block.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/thread.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/close_request_watch.h"
#include "ui/focus_return.h"

namespace ui {
namespace {

// The blocked top-level windows with the blocks standing on each, and whether a close waits there.
struct Blocked {
  wxWeakRef<wxWindow> window;
  int holders = 0;
  bool closeHeld = false;
  // The close box asked through the window manager, which the toolkit's window ignores while it is
  // disabled (under a wait window).
  std::unique_ptr<CloseRequestWatch> closeWatch;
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

void HoldClose(wxWindow& window);

// Swallows the user's input on its way to a blocked window, and holds its close there until the window's
// blocks have ended: a swallowed press never reaches a native control either, as the toolkit takes a
// handled event as the end of it.
class BlockedInputFilter : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& event) override {
    const bool closing = event.GetEventType() == wxEVT_CLOSE_WINDOW;
    if (!closing && !IsUserInput(event)) return Event_Skip;
    wxWindow* target = AsKindOf<wxWindow>(event.GetEventObject());
    if (!target || !IsInputBlocked(target)) return Event_Skip;
    if (closing) {
      auto& close = static_cast<wxCloseEvent&>(event);
      if (!close.CanVeto()) return Event_Skip;
      close.Veto();
      HoldClose(*target);
    }
    return Event_Processed;
  }
};

struct Blocking {
  std::vector<Blocked> windows;
  BlockedInputFilter filter;
  bool filterAdded = false;
  std::function<void(wxWindow&)> heldCloseListener;
};

Blocking& TheBlocking() {
  static Blocking blocking;
  return blocking;
}

wxWindow* TopLevelOf(const wxWindow* window) {
  return window ? wxGetTopLevelParent(const_cast<wxWindow*>(window)) : nullptr;
}

Blocked* EntryOf(const wxWindow* topLevel) {
  std::vector<Blocked>& windows = TheBlocking().windows;
  const auto found = std::find_if(windows.begin(), windows.end(),
                                  [topLevel](const Blocked& entry) { return entry.window.get() == topLevel; });
  return found == windows.end() ? nullptr : &*found;
}

// Holds a close asked of a blocked window; the listener hears of it once the event in hand is done (it
// may block the window again or end blocks). A close held already is not heard again.
void HoldClose(wxWindow& window) {
  Blocked* entry = EntryOf(TopLevelOf(&window));
  if (!entry || entry->closeHeld) return;
  entry->closeHeld = true;
  if (!wxTheApp) return;
  wxTheApp->CallAfter([held = entry->window] {
    const std::function<void(wxWindow&)> listener = TheBlocking().heldCloseListener;
    if (held && listener) listener(*held);
  });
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
  wxASSERT_MSG(wxIsMainThread(), "input is held back on the UI thread only");
  if (!m_window) return;
  Blocking& blocking = TheBlocking();
  if (Blocked* entry = EntryOf(m_window.get())) {
    ++entry->holders;
    return;
  }
  wxWeakRef<wxWindow> blocked = m_window;
  blocking.windows.push_back({m_window, 1, false, std::make_unique<CloseRequestWatch>(*m_window, [blocked] {
                                if (blocked) HoldClose(*blocked);
                              })});
  EndMouseCaptureIn(m_window.get());
  if (!blocking.filterAdded) {
    wxEvtHandler::AddFilter(&blocking.filter);
    blocking.filterAdded = true;
  }
}

InputBlock::~InputBlock() {
  wxASSERT_MSG(wxIsMainThread(), "an input block ends on the UI thread only");
  Blocking& blocking = TheBlocking();
  Blocked* entry = m_window ? EntryOf(m_window.get()) : nullptr;
  if (entry && --entry->holders <= 0 && entry->closeHeld) {
    // The held close is asked again once this block's caller has gone on, as the user's own would come.
    wxWeakRef<wxWindow> closing = m_window;
    if (wxTheApp) {
      wxTheApp->CallAfter([closing] {
        if (!closing || closing->IsBeingDeleted()) return;
        // Blocked again meanwhile: the close waits for those blocks too.
        if (Blocked* again = EntryOf(closing.get())) {
          again->closeHeld = true;
        } else {
          closing->Close();
        }
      });
    }
  }
  // A control that had the focus may have lost it meanwhile (disabled for the run): it gets it back.
  if (entry && entry->holders <= 0) ReturnFocusSoon(m_window.get());
  // Entries without holders go, and so do those of windows that have gone.
  std::erase_if(blocking.windows, [](const Blocked& entry) { return entry.holders <= 0 || !entry.window; });
  if (blocking.windows.empty() && blocking.filterAdded) {
    wxEvtHandler::RemoveFilter(&blocking.filter);
    blocking.filterAdded = false;
  }
}

void SetHeldCloseListener(std::function<void(wxWindow& window)> listener) {
  TheBlocking().heldCloseListener = std::move(listener);
}

bool IsInputBlocked(const wxWindow* window) {
  const wxWindow* topLevel = TopLevelOf(window);
  if (!topLevel) return false;
  const std::vector<Blocked>& windows = TheBlocking().windows;
  return std::any_of(windows.begin(), windows.end(),
                     [topLevel](const Blocked& entry) { return entry.holders > 0 && entry.window.get() == topLevel; });
}

}  // namespace ui
