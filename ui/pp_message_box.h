#pragma once

#include <string>

class wxWindow;

// The custom message box: its message is HTML-like text (line breaks kept; markup such as <b> drawn),
// shown beside an icon with the buttons of the style. Text from outside (a service's message) must go
// through ui::EscapeHtml before it is put into the message. From any thread (shown by the UI thread
// through the bridge); IDCANCEL at once during shutdown.

// The parameter block, with the kit's defaults.
struct CPPMessageBoxParams {
  wxWindow* owner = nullptr;  // nullptr: the main window; used on the UI thread only
  std::wstring message;
  std::wstring caption;       // empty: the owner's window text, or "Error" when it has none
  unsigned style = 0x30;      // MB_ bits; MB_USERICON shows userIcon; MB_NOSOUND keeps it silent
  int userIcon = 0;           // an icon resource
};

// Shows the box for a parameter block (or its own) and returns the button pressed.
class CPPMessageBoxData {
 public:
  int Show(const CPPMessageBoxParams* params = nullptr) const;

  CPPMessageBoxParams params;
};

int PPMessageBox(wxWindow* owner, const std::wstring& message, const std::wstring& caption, unsigned style,
                 const CPPMessageBoxParams* params = nullptr);

// The notice box of the program: the main window as owner, the program's icon, one OK button, no sound.
int ShowNoticeBox(const std::wstring& htmlMessage);
