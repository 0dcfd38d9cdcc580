#pragma once

#include <wx/toplevel.h>

namespace ui {

// Gives a top-level window's native window the window's background colour (the theme's, unless the
// window has one of its own) as soon as the toolkit makes it, so that the display server fills the
// window with that colour as the window is mapped. GDK 3 makes top-level windows without a background:
// from its map to the toolkit's first frame, which a busy UI thread may draw many milliseconds later, such
// a window shows black. Call before the window first shows.
void FillWithBackgroundAtMap(wxTopLevelWindow& window);

}  // namespace ui
