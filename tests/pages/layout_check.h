#pragma once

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

}  // namespace page_test
