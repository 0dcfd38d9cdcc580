#pragma once

#include <wx/window.h>

namespace gui_test {

// The wait window ("dialog2034") on the screen, if one stands.
wxWindow* ShownWaitWindow();

}  // namespace gui_test
