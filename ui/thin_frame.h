#pragma once

#include <wx/window.h>

#include "ui/win_types.h"

namespace ui {

// The colour of the thin frame: the system's shadow colour.
COLORREF ThinFrameColour();

// Gives an edit (or a tree) the dialogs' thin flat border in place of the toolkit's sunken or rounded
// one: a single line of the shadow colour with square corners, also while it has the focus.
void ShowThinFrame(wxWindow* control);

}  // namespace ui
