#pragma once

#include <wx/image.h>
#include <wx/window.h>

#include <string>
#include <vector>

// Checks of a page as the screen shows it.
namespace page_test {

// The faults of a window's layout: a shown control reaching out of the window's client area, a combo
// box too narrow for its items, or two shown controls (group boxes aside, which frame others) covering
// each other. Empty when sound.
std::vector<std::string> LayoutFaults(wxWindow* window);

// Whether the control shows its text in a bold font.
bool IsBold(wxWindow* control);

// Whether the control at this place of the captured window shows the dialogs' thin flat frame: one line
// of the frame colour along its edges, the corners square, and no second line inside.
bool ShowsThinFrame(const wxImage& window, const wxRect& place);

}  // namespace page_test
