#pragma once

#include <wx/toplevel.h>

#include <cstdint>

// The frame of a top-level window as its template's style describes it.
namespace ui {

// The wx frame style: a caption, a close box with the system menu, a minimise or maximise box only
// when the template has one, and a resizing border only with WS_THICKFRAME.
long FrameStyle(std::uint32_t templateStyle);

// Whether a window of this style keeps one size (no resizing border).
bool IsFixedSize(std::uint32_t templateStyle);

// Holds a window of one size at its present size: smallest and largest size alike, which window
// managers take as "neither resize nor maximise". Run again after the window is given another size.
void KeepPresentSize(wxTopLevelWindow& window);

// Gives a window a new client size; a top-level window held at one size is held at the new one.
void ResizeClient(wxWindow& window, const wxSize& clientSize);

// Keeps the window manager from offering a minimise box on a window that asks the holder something or
// makes the holder wait (a message box, a modal popup whose template offers no boxes, the wait window):
// minimised, it would leave nothing to answer or to wait for. The window's Motif hints offer none already, but some window managers
// (openbox) offer minimising on every dialog whatever those say, and leave it off only for a window that
// serves its owner as a tool window: such a window is typed as one. Call before the window first shows.
void KeepFromMinimising(wxTopLevelWindow& window);

// Keeps the window above its owner in the window manager's stacking, whatever is clicked: the window is
// made the owner's transient, and marked modal to the window manager when the owner is modal to it. Call
// while the window is hidden; nothing when the owner is null.
void StandAbove(wxTopLevelWindow& window, wxWindow* owner);

// Tells the window manager that a window running modally is a plain window: the program's main window
// runs the program's own modal loop, but to the window manager it is an application's window, which the
// holder can close while a plain window it owns (the wait window) stands above it. Call once the modal
// run has begun.
void ShowAsPlainWindow(wxTopLevelWindow& window);

// The minimise and maximise boxes of a popup as its template names them, and no others: a template
// without them keeps the popup from minimising; one with them makes it a normal window, as a window
// manager may offer neither on a modal dialog. Call before the window first shows.
void OfferTemplateBoxes(wxTopLevelWindow& window, std::uint32_t templateStyle);

}  // namespace ui
