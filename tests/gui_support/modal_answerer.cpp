#include "tests/gui_support/modal_answerer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/weakref.h>

#include "tests/gui_support/event_pump.h"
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

int ModalAnswerer::Enter(wxDialog* dialog) {
  SeenDialog seen{dialog->GetName().ToStdWstring(), dialog->GetTitle().ToStdWstring(), {}};
  if (auto* box = dynamic_cast<ui::MessageBoxWindow*>(dialog)) seen.text = box->GetShownText();
  m_seen.push_back(seen);

  Action action;
  if (m_actions.empty()) {
    ADD_FAILURE() << "Unexpected modal window \"" << dialog->GetTitle() << "\" (" << dialog->GetName() << ")";
    action = [](wxDialog&) { return IDCANCEL; };
  } else {
    action = std::move(m_actions.front());
    m_actions.pop_front();
  }
  wxWeakRef<wxDialog> target(dialog);
  wxTheApp->CallAfter([target, action] {
    if (!target) return;
    PumpUntil([&target] { return !target || target->IsShownOnScreen(); }, std::chrono::seconds(5));
    if (!target) return;
    const int code = action(*target);
    if (target && target->IsModal() && code != kLeaveAsEnded) target->EndModal(code);
  });
  return wxID_NONE;
}

void ModalAnswerer::Exit(wxDialog*) {}

}  // namespace gui_test
