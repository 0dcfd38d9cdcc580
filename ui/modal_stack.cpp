#include "ui/modal_stack.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include <algorithm>
#include <map>
#include <vector>

#include "ui/message_box_window.h"
#include "ui/win_types.h"

namespace ui {
namespace {

void PostRecheck();

// Follows every modal run of the program (wx tells each hook when a modal loop starts and ends).
class ModalStack : public wxModalDialogHook {
 public:
  ModalStack() { Register(); }

  bool IsInnermost(const wxDialog* dialog) const { return !m_running.empty() && m_running.back() == dialog; }
  wxDialog* Innermost() const { return m_running.empty() ? nullptr : m_running.back(); }

  std::map<wxDialog*, std::function<void()>> enders;
  bool refuseNew = false;  // the program's close waits for its runs
  // Dialogs whose end waits for the ones above them, with their end codes.
  std::vector<std::pair<wxWeakRef<wxDialog>, int>> pending;
  bool recheckPosted = false;

 protected:
  int Enter(wxDialog* dialog) override {
    m_running.push_back(dialog);
    return wxID_NONE;
  }
  // A modal loop has ended: the one below it is the innermost again.
  void Exit(wxDialog* dialog) override {
    const auto found = std::find(m_running.rbegin(), m_running.rend(), dialog);
    if (found != m_running.rend()) m_running.erase(std::next(found).base());
    if (!pending.empty()) PostRecheck();
  }

 private:
  std::vector<wxDialog*> m_running;  // the dialogs running modally, innermost last
};

ModalStack& Stack() {
  static ModalStack stack;
  return stack;
}

// Ends the innermost modal window unless its end is under way already.
void EndInnermost() {
  ModalStack& stack = Stack();
  wxDialog* innermost = stack.Innermost();
  if (!innermost || !innermost->IsModal()) return;
  if (const auto ender = stack.enders.find(innermost); ender != stack.enders.end()) {
    const std::function<void()> end = ender->second;
    end();
  } else if (dynamic_cast<MessageBoxWindow*>(innermost)) {
    innermost->EndModal(IDCANCEL);
  } else {
    innermost->EndModal(wxID_CANCEL);
  }
}

// Ends what may end now, and clears the way for the rest.
void Recheck() {
  ModalStack& stack = Stack();
  stack.recheckPosted = false;
  auto& pending = stack.pending;
  pending.erase(std::remove_if(pending.begin(), pending.end(),
                               [](const auto& entry) { return !entry.first || !entry.first->IsModal(); }),
                pending.end());
  for (auto entry = pending.begin(); entry != pending.end();) {
    if (stack.IsInnermost(entry->first.get())) {
      wxDialog* dialog = entry->first.get();
      const int code = entry->second;
      entry = pending.erase(entry);
      dialog->EndModal(code);
    } else {
      ++entry;
    }
  }
  if (!pending.empty()) EndInnermost();
}

// Looked at from the event loop below, once the code that ran the ended modal window has gone on (a
// new modal window it opens meanwhile is refused, as the end is still pending).
void PostRecheck() {
  ModalStack& stack = Stack();
  if (stack.recheckPosted || !wxTheApp) return;
  stack.recheckPosted = true;
  wxTheApp->CallAfter([] { Recheck(); });
}

}  // namespace

void TrackModalRuns() { Stack(); }

void EndModalWhenInnermost(wxDialog* dialog, int code) {
  if (!dialog || !dialog->IsModal()) return;
  ModalStack& stack = Stack();
  if (stack.IsInnermost(dialog)) {
    dialog->EndModal(code);
    return;
  }
  auto& pending = stack.pending;
  const auto found = std::find_if(pending.begin(), pending.end(),
                                  [dialog](const auto& entry) { return entry.first.get() == dialog; });
  if (found != pending.end()) {
    found->second = code;
  } else {
    pending.emplace_back(dialog, code);
  }
  EndInnermost();
}

wxDialog* InnermostModalWindow() { return Stack().Innermost(); }

bool IsModalEndPending() {
  ModalStack& stack = Stack();
  return stack.refuseNew || std::any_of(stack.pending.begin(), stack.pending.end(),
                     [](const auto& entry) { return entry.first && entry.first->IsModal(); });
}

void RefuseNewModalWindows() { Stack().refuseNew = true; }

void SetModalEnder(wxDialog* dialog, std::function<void()> ender) { Stack().enders[dialog] = std::move(ender); }

void ClearModalEnder(wxDialog* dialog) { Stack().enders.erase(dialog); }

}  // namespace ui
