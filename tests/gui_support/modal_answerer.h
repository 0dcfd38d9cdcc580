#pragma once

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Answers the modal dialogs and message boxes that open while it stands, one answer each, in the
// order they open. The answer runs inside the dialog's own modal loop once it shows: a plain code
// ends the dialog with that code; an action may look at the dialog, press its buttons or take a
// screenshot, and returns the code (kLeaveAsEnded when it ended the dialog itself, or leaves it to end
// by itself). A modal window with no answer left fails the test and is ended with IDCANCEL; so is one
// still open kModalDeadline after it opened (it waits for something that never came), named in the
// failure.
namespace gui_test {

inline constexpr int kLeaveAsEnded = -12345;
inline constexpr std::chrono::seconds kModalDeadline{120};

struct SeenDialog {
  std::wstring name;   // the window name: "MessageBox", "PPMessageBox", "dialog<template id>"
  std::wstring title;
  std::wstring text;   // a message box's text as shown
};

class ModalAnswerer : public wxModalDialogHook {
 public:
  using Action = std::function<int(wxDialog&)>;

  ModalAnswerer();
  ~ModalAnswerer() override;

  ModalAnswerer& Answer(int code);
  ModalAnswerer& Then(Action action);

  const std::vector<SeenDialog>& Seen() const { return m_seen; }
  std::size_t Pending() const { return m_actions.size(); }

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

 private:
  std::deque<Action> m_actions;
  std::vector<SeenDialog> m_seen;
  // The deadlines of the modal runs in progress, innermost last (a dialog may announce its run twice).
  std::vector<std::pair<wxDialog*, std::unique_ptr<wxTimer>>> m_deadlines;
};

}  // namespace gui_test
