#include "ui/focus_return.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "ui/input_block.h"
#include "ui/main_window.h"
#include "ui/modal_stack.h"

namespace ui {
namespace {

// The control that had the focus last in each top-level window, from the focus events on their way to
// it; and the focus given back to a window when it becomes the active one again, and when a modal
// window above it has closed (its activation may come while that one still runs). A modal window that
// closes while the holder works in it hands the activation to its owner.
class FocusFollower : public wxEventFilter, public wxModalDialogHook {
 public:
  FocusFollower() {
    wxEvtHandler::AddFilter(this);
    Register();
  }
  ~FocusFollower() override {
    Unregister();
    wxEvtHandler::RemoveFilter(this);
  }
  FocusFollower(const FocusFollower&) = delete;
  FocusFollower& operator=(const FocusFollower&) = delete;

  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_SET_FOCUS && type != wxEVT_ACTIVATE) return Event_Skip;
    wxObject* object = event.GetEventObject();
    if (!object || !object->IsKindOf(wxCLASSINFO(wxWindow))) return Event_Skip;
    auto* window = static_cast<wxWindow*>(object);
    if (type == wxEVT_SET_FOCUS) {
      Remember(*window);
    } else if (static_cast<wxActivateEvent&>(event).GetActive()) {
      m_lastActive = window;
      m_handingActivationTo = nullptr;
      // After the toolkit's own handling of the activation, which puts back a focus it still knows.
      ReturnFocusSoon(window);
    } else if (window == m_lastActive.get() && window->IsShown()) {
      // The holder went to another window; one that closes loses the activation by going.
      m_lastActive = nullptr;
    }
    return Event_Skip;
  }

  int Enter(wxDialog*) override { return wxID_NONE; }
  // A window manager hands the activation on by its own rule, once it hears of the window's going; when
  // another window of ours goes right behind it (a page that ends with its message), one that hears of
  // both late may give it to neither, and the keys then go nowhere until a click. So the owner of a modal
  // window that closes while it is the active one (or while the activation is on its way to it) is asked
  // to be the active one: the window manager hears that after the windows' going.
  void Exit(wxDialog* dialog) override {
    wxWindow* owner = dialog->GetParent();
    wxWindow* next = owner ? owner : GetMainWindow();
    if (m_lastActive.get() == dialog || m_handingActivationTo.get() == dialog) HandActivationSoon(next);
    ReturnFocusSoon(next);
  }

  // The control that had the focus last in this top-level window, while it lives.
  wxWindow* LastFocused(const wxWindow* topLevel) const {
    const auto found = std::find_if(m_last.begin(), m_last.end(),
                                    [topLevel](const Entry& entry) { return entry.topLevel.get() == topLevel; });
    return found == m_last.end() ? nullptr : found->control.get();
  }

 private:
  struct Entry {
    wxWeakRef<wxWindow> topLevel;
    wxWeakRef<wxWindow> control;
  };

  void Remember(wxWindow& control) {
    wxWindow* topLevel = wxGetTopLevelParent(&control);
    if (!topLevel || topLevel == &control) return;
    std::erase_if(m_last, [](const Entry& entry) { return !entry.topLevel; });
    const auto found = std::find_if(m_last.begin(), m_last.end(),
                                    [topLevel](const Entry& entry) { return entry.topLevel.get() == topLevel; });
    if (found != m_last.end()) {
      found->control = &control;
    } else {
      m_last.push_back({topLevel, &control});
    }
  }

  // Asks the window manager, on the UI thread's next turn, to make the window the active one: a window
  // that closes meanwhile above it (the page its message belonged to) hands it on further first.
  void HandActivationSoon(wxWindow* window) {
    m_handingActivationTo = window;
    if (m_activationPosted || !wxTheApp) return;
    m_activationPosted = true;
    wxTheApp->CallAfter([this] {
      m_activationPosted = false;
      auto* frame = dynamic_cast<wxTopLevelWindow*>(m_handingActivationTo.get());
      if (!frame || frame->IsBeingDeleted() || !frame->IsShown() || frame->IsActive()) return;
      // A modal window that opened above it meanwhile takes the activation itself.
      const wxDialog* innermost = InnermostModalWindow();
      if (innermost && innermost != frame) return;
      frame->Raise();  // raised and made the active one by the window manager
    });
  }

  std::vector<Entry> m_last;
  // The window of ours the window manager made the active one last, while it is (or until it closes).
  wxWeakRef<wxWindow> m_lastActive;
  wxWeakRef<wxWindow> m_handingActivationTo;
  bool m_activationPosted = false;
};

FocusFollower& Follower() {
  static FocusFollower follower;
  return follower;
}

bool CanTakeFocus(const wxWindow* window) {
  return window && !window->IsBeingDeleted() && window->IsShownOnScreen() && window->IsEnabled() &&
         window->AcceptsFocus();
}

// Whether a control of the top-level window has a focus that keys reach (the toolkit's own record of it,
// which it keeps also while the window is not the active one). The window's own area holding it (see
// KeepFocusInWindow) does not count: a control takes it back as soon as one can.
bool HasWorkingFocus(wxWindow& topLevel) {
  GtkWidget* handle = topLevel.GetHandle();
  if (!handle || !GTK_IS_WINDOW(handle)) return true;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(handle));
  return focus && focus != topLevel.m_wxwindow && gtk_widget_is_sensitive(focus) && gtk_widget_is_visible(focus);
}

// Gives the control the focus; whether the toolkit took it (a panel may accept the focus for wx and
// still have nothing that can hold it).
bool GiveFocus(wxWindow& topLevel, wxWindow& control) {
  control.SetFocus();
  return HasWorkingFocus(topLevel);
}

// Gives the focus to the first control inside `container` (itself not included), in the order of its
// children, that takes it.
bool FocusFirstIn(wxWindow& topLevel, const wxWindow& container) {
  for (wxWindow* child : container.GetChildren()) {
    if (child->IsTopLevel() || !child->IsShown()) continue;
    if (CanTakeFocus(child) && GiveFocus(topLevel, *child)) return true;
    if (FocusFirstIn(topLevel, *child)) return true;
  }
  return false;
}

// When none of its controls can take the focus back (all greyed out or out of view), the window's own area
// holds it: the keys the program takes for itself (F1) still reach the window, where they would otherwise
// go nowhere.
void KeepFocusInWindow(wxWindow& topLevel) {
  GtkWidget* area = topLevel.m_wxwindow;
  if (!area) return;
  gtk_widget_set_can_focus(area, TRUE);
  gtk_widget_grab_focus(area);
  // It keeps the focus it has; a window area that can take the focus would take every Tab for itself
  // and never hand it on to its controls.
  gtk_widget_set_can_focus(area, FALSE);
}

// Whether something holds the window now: the focus then belongs elsewhere, or comes back later.
bool IsHeld(wxWindow& topLevel) {
  if (topLevel.IsBeingDeleted() || !topLevel.IsShown() || !topLevel.IsEnabled() || IsInputBlocked(&topLevel)) {
    return true;
  }
  auto* frame = dynamic_cast<wxTopLevelWindow*>(&topLevel);
  if (!frame || !frame->IsActive()) return true;
  const wxDialog* innermost = InnermostModalWindow();
  return innermost && innermost != frame;
}

void ReturnFocus(wxWindow& topLevel) {
  if (IsHeld(topLevel) || HasWorkingFocus(topLevel)) return;
  wxWindow* last = Follower().LastFocused(&topLevel);
  if (CanTakeFocus(last) && GiveFocus(topLevel, *last)) return;
  // The first control that takes it in the page of the one that had it, else further out.
  for (wxWindow* container = last ? last->GetParent() : &topLevel; container; container = container->GetParent()) {
    if (FocusFirstIn(topLevel, *container)) return;
    if (container == &topLevel) break;
  }
  // Only where a control had it: a window that never takes keys (the wait window) is left as it is.
  if (last) KeepFocusInWindow(topLevel);
}

}  // namespace

void FollowFocus() { Follower(); }

void ReturnFocusSoon(wxWindow* window) {
  wxWindow* topLevel = window ? wxGetTopLevelParent(window) : nullptr;
  if (!topLevel || !wxTheApp) return;
  FollowFocus();
  wxTheApp->CallAfter([target = wxWeakRef<wxWindow>(topLevel)] {
    if (target) ReturnFocus(*target);
  });
}

}  // namespace ui
