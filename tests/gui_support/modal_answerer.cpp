/*
 * Answers modal dialogs through wx's modal hook, which calls Enter as each dialog starts its modal
 * run and Exit as the run ends; the hook is registered exactly as long as the object lives. Enter
 * records what opened, takes the next queued answer (or fails the test and cancels), starts a
 * one-shot deadline timer, and posts the answer to run later. Exit drops that run's timer again.
 */
#include "tests/gui_support/modal_answerer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/weakref.h>

#include <algorithm>
#include <iterator>

#include "tests/gui_support/event_pump.h"
#include "platform/text_convert.h"
#include "ui/message_box_window.h"
#include "ui/win_types.h"

namespace gui_test {

ModalAnswerer::ModalAnswerer() { Register(); }

ModalAnswerer::~ModalAnswerer() { Unregister(); }

ModalAnswerer& ModalAnswerer::Answer(int code) {
  return Then([code](wxDialog&) { return code; });
}

ModalAnswerer& ModalAnswerer::Then(Action action) {
  m_actions.push_back(std::move(action));
  return *this;
}

// Returning wxID_NONE lets the dialog start its own modal loop; the posted answer then ends it
// from inside that loop.
int ModalAnswerer::Enter(wxDialog* dialog) {
  SeenDialog seen{dialog->GetName().ToStdWstring(), dialog->GetTitle().ToStdWstring(), {}};
  if (auto* box = dynamic_cast<ui::MessageBoxWindow*>(dialog)) seen.text = box->GetShownText();
  m_seen.push_back(seen);

  Action action;
  if (m_actions.empty()) {
    ADD_FAILURE() << "Unexpected modal window \"" << dialog->GetTitle() << "\" (" << dialog->GetName() << ")"
                  << (seen.text.empty() ? "" : ": ") << WideToUtf8(seen.text);
    action = [](wxDialog&) { return IDCANCEL; };
  } else {
    action = std::move(m_actions.front());
    m_actions.pop_front();
  }
  // The weak reference turns null if the dialog is destroyed first, so neither the timer nor the
  // posted call touches a freed window.
  wxWeakRef<wxDialog> target(dialog);
  auto deadline = std::make_unique<wxTimer>();
  deadline->Bind(wxEVT_TIMER, [target, seen](wxTimerEvent&) {
    if (!target || !target->IsModal()) return;
    ADD_FAILURE() << "The modal window \"" << WideToUtf8(seen.title) << "\" (" << WideToUtf8(seen.name)
                  << ") was still open " << kModalDeadline.count() << " s after it opened; it is ended as cancelled";
    target->EndModal(IDCANCEL);
  });
  deadline->StartOnce(static_cast<int>(std::chrono::milliseconds(kModalDeadline).count()));
  m_deadlines.emplace_back(dialog, std::move(deadline));
  // A call posted here is handled only once an event loop runs, which at this point is the
  // dialog's own modal loop.
  wxTheApp->CallAfter([target, action] {
    if (!target) return;
    // A window that ends itself before it shows (a page that closes on a refusal) is not waited for.
    PumpUntil([&target] { return !target || !target->IsModal() || target->IsShownOnScreen(); });
    if (!target) return;
    const int code = action(*target);
    // The dialog is checked again because the action may have ended or destroyed it itself.
    if (target && target->IsModal() && code != kLeaveAsEnded) target->EndModal(code);
  });
  return wxID_NONE;
}

void ModalAnswerer::Exit(wxDialog* dialog) {
  // Searching from the end removes the innermost run of a dialog that announced its run twice;
  // erasing destroys the timer with it.
  const auto found = std::find_if(m_deadlines.rbegin(), m_deadlines.rend(),
                                  [dialog](const auto& entry) { return entry.first == dialog; });
  if (found != m_deadlines.rend()) m_deadlines.erase(std::next(found).base());
}

}  // namespace gui_test
