#pragma once

#include <string>

class wxWindow;

// The standard message box of the dialogs: the text, a caption ("Error" when empty), the MB_ icon and
// buttons; returns the button pressed (IDOK, IDCANCEL, IDYES, IDNO, ...). From any thread: a worker's
// box is shown by the UI thread through the bridge; IDCANCEL at once during shutdown. The owner (the
// main window when nullptr) is used on the UI thread only and must outlive the call.
namespace ui {

int MessageBox(wxWindow* owner, const std::wstring& text, const std::wstring& caption, unsigned type);

// Ends the message boxes open for this owner as if cancelled (IDCANCEL), the ones above them first: the
// owner has gone from view, and its messages would stand over nothing. UI thread only.
void EndMessageBoxesOf(const wxWindow* owner);

}  // namespace ui
