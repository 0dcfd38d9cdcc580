#pragma once

#include "res/dialog_template.h"
#include "ui/dialog.h"

// Templates and dialog classes the UI tests build on.
namespace ui_test {

// A popup of a small form: a static label, two edits, a check box, and OK / Cancel action buttons.
//   100 static "Name" (language key of the caption text), 101 edit, 102 edit (password), 103 check box,
//   104 push button, IDOK / IDCANCEL action buttons (IDCANCEL cancel-like).
const res::DialogTemplate& FormTemplate();

// A page template: a static title 200, an edit 201, a push button 202, OK / Cancel action buttons.
const res::DialogTemplate& PageTemplate();

// A host window template: a host area 300 and a push button IDOK.
const res::DialogTemplate& HostTemplate();

// A popup that records what reached it.
class RecordingPopup : public CPopupDialog {
 public:
  explicit RecordingPopup(const res::DialogTemplate& t = FormTemplate());

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnShowWindow(bool show) override;
  bool PreTranslateMessage(const KeyMessage& message) override;

  // What happened, in order: "init", "ok", "cancel", "show", "hide", "command 104", "key 13".
  std::vector<std::string> events;
  bool swallowEnter = false;
  std::wstring refusedChars;  // characters swallowed as WM_CHAR
  std::function<void(RecordingPopup&)> onInit;
};

class RecordingPage : public CPageDialog {
 public:
  RecordingPage();

  void OnOK() override;
  void OnShowWindow(bool show) override;
  bool PreTranslateMessage(const KeyMessage& message) override;

  std::vector<std::string> events;
  bool swallowEscape = false;
};

}  // namespace ui_test
