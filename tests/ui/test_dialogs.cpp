/*
 * Defines three dialog templates, each built once in a function-local static so every call returns
 * the same object, and two dialogs that record what reaches them as strings in their events vector
 * for tests to compare. RecordingPopup takes any template, runs a handler for command 104 and
 * treats IDCANCEL as cancel-like. Its key filter logs every key down, swallows the characters
 * listed in refusedChars, and swallows Enter when swallowEnter is set. RecordingPage always uses
 * the page template, logs command 202 and can swallow Escape.
 */
#include "tests/ui/test_dialogs.h"

namespace ui_test {

using res::ControlKind;

// Static 100 carries a language key instead of literal text, and only the IDOK and IDCANCEL
// buttons are owner-drawn.
const res::DialogTemplate& FormTemplate() {
  static const res::DialogTemplate t{
      .id = 9001,
      .cx = 200,
      .cy = 100,
      .caption = L"Form",
      .controls = {
          {.id = 100, .kind = ControlKind::Static, .x = 7, .y = 9, .cx = 50, .cy = 8, .langKey = L"90="},
          {.id = 101, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL, .x = 60, .y = 7, .cx = 130, .cy = 14},
          {.id = 102, .kind = ControlKind::Edit, .style = ES_PASSWORD, .x = 60, .y = 25, .cx = 130, .cy = 14},
          {.id = 103, .kind = ControlKind::CheckBox, .x = 7, .y = 45, .cx = 100, .cy = 10, .text = L"Agree"},
          {.id = 104, .kind = ControlKind::PushButton, .x = 7, .y = 78, .cx = 50, .cy = 14, .text = L"Other"},
          {.id = IDOK, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW, .x = 86, .y = 78, .cx = 50, .cy = 14, .text = L"OK"},
          {.id = IDCANCEL, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW, .x = 143, .y = 78, .cx = 50, .cy = 14, .text = L"Cancel"},
      },
  };
  return t;
}

// The page is a child control with no caption, so it can only appear inside another window.
const res::DialogTemplate& PageTemplate() {
  static const res::DialogTemplate t{
      .id = 9002,
      .style = WS_CHILD | DS_CONTROL | DS_SETFONT,
      .cx = 150,
      .cy = 80,
      .controls = {
          {.id = 200, .kind = ControlKind::Static, .x = 5, .y = 5, .cx = 140, .cy = 10, .text = L"Title"},
          {.id = 201, .kind = ControlKind::Edit, .x = 5, .y = 20, .cx = 140, .cy = 14},
          {.id = 202, .kind = ControlKind::PushButton, .x = 5, .y = 40, .cx = 50, .cy = 14, .text = L"Go"},
          {.id = IDOK, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW, .x = 40, .y = 60, .cx = 50, .cy = 14, .text = L"Accept"},
          {.id = IDCANCEL, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW, .x = 95, .y = 60, .cx = 50, .cy = 14, .text = L"Cancel"},
      },
  };
  return t;
}

// Id 202 here repeats the page's push button id; this IDOK is not owner-drawn, unlike the other
// templates' action buttons.
const res::DialogTemplate& HostTemplate() {
  static const res::DialogTemplate t{
      .id = 9003,
      .cx = 200,
      .cy = 120,
      .caption = L"Host",
      .controls = {
          {.id = 300, .kind = ControlKind::Host, .x = 0, .y = 0, .cx = 200, .cy = 90},
          {.id = 202, .kind = ControlKind::PushButton, .x = 5, .y = 100, .cx = 50, .cy = 14, .text = L"Host Go"},
          {.id = IDOK, .kind = ControlKind::PushButton, .x = 140, .y = 100, .cx = 50, .cy = 14, .text = L"Close"},
      },
  };
  return t;
}

RecordingPopup::RecordingPopup(const res::DialogTemplate& t) : CPopupDialog(t) {
  OnCommand(104, [this] { events.push_back("command 104"); });
  // Only IDCANCEL is cancel-like; a 104 click is just recorded.
  SetCancelLikeButtons({IDCANCEL});
}

bool RecordingPopup::OnInitDialog() {
  // "init" is logged before onInit runs, so whatever the callback causes is recorded after it.
  events.push_back("init");
  if (onInit) onInit(*this);
  return true;
}

void RecordingPopup::OnOK() {
  // Recorded before the base runs, so the entry exists even if the base closes the dialog.
  events.push_back("ok");
  CPopupDialog::OnOK();
}

void RecordingPopup::OnCancel() {
  events.push_back("cancel");
  CPopupDialog::OnCancel();
}

void RecordingPopup::OnShowWindow(bool show) { events.push_back(show ? "show" : "hide"); }

bool RecordingPopup::PreTranslateMessage(const KeyMessage& message) {
  // Every key down is logged, swallowed or not: with swallowEnter set, Enter logs "key 13" and
  // returns true.
  if (message.message == WM_KEYDOWN) events.push_back("key " + std::to_string(message.key));
  // WM_CHAR keys are compared as wide characters; if refusedChars is L"x", an 'x' character
  // returns true and never reaches the control.
  if (message.message == WM_CHAR && refusedChars.find(static_cast<wchar_t>(message.key)) != std::wstring::npos) {
    return true;
  }
  return swallowEnter && message.message == WM_KEYDOWN && message.key == VK_RETURN;
}

RecordingPage::RecordingPage() : CPageDialog(PageTemplate()) {
  OnCommand(202, [this] { events.push_back("command 202"); });
}

// Records only and skips the base, so OK does not end the page.
void RecordingPage::OnOK() { events.push_back("ok"); }

void RecordingPage::OnShowWindow(bool show) { events.push_back(show ? "show" : "hide"); }

bool RecordingPage::PreTranslateMessage(const KeyMessage& message) {
  // Nothing is logged here; only Escape key downs are swallowed, and only when swallowEscape is
  // set.
  return swallowEscape && message.message == WM_KEYDOWN && message.key == VK_ESCAPE;
}

}  // namespace ui_test
