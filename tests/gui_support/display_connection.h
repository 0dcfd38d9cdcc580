#pragma once

#include <memory>

// Last in the includer's list too: the X headers define short macros (None, Status, ...) that other
// headers must not see.
#include <X11/Xlib.h>

namespace gui_test {

struct CloseDisplay {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, CloseDisplay>;

// A connection of the test's own to the display, so that what it reads never disturbs the toolkit's.
inline DisplayPtr OpenDisplay() { return DisplayPtr(XOpenDisplay(nullptr)); }

}  // namespace gui_test
