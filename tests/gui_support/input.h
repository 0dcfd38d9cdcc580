#pragma once

#include <wx/window.h>

// Real input through the X server (XTEST), as a user would give it.
namespace gui_test {

// Gives the window the keyboard focus (its top-level window raised and focused first); for a
// top-level window, one of its controls.
void FocusWindow(wxWindow* window);

// Focuses the window and presses a key there (WXK_RETURN, WXK_ESCAPE, 'a', ...).
void PressKey(wxWindow* window, int keyCode, int modifiers = 0);

// Presses a key where the keyboard focus is now, as a holder who goes on at once; the key must reach
// the program.
void PressKeyAsIs(int keyCode, int modifiers = 0);

// Focuses the window and types the text into it.
void TypeText(wxWindow* window, const wxString& text);

// Types the text into whatever has the keyboard focus now, as a holder who starts typing at once.
void TypeTextAsIs(const wxString& text);

// Moves the mouse to a point of the window (client coordinates) and clicks the left button there.
void ClickAt(wxWindow* window, const wxPoint& point);

// Moves the mouse over a point of the window (client coordinates).
void MoveMouseTo(wxWindow* window, const wxPoint& point);

}  // namespace gui_test
