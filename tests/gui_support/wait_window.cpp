/*
 * Scans the top-level windows for a shown one with the wait window's name; null otherwise.
 */
#include "tests/gui_support/wait_window.h"

#include <wx/toplevel.h>

namespace gui_test {

wxWindow* ShownWaitWindow() {
  for (wxWindow* window : wxTopLevelWindows) {
    if (window->GetName() == "dialog2034" && window->IsShown()) return window;
  }
  return nullptr;
}

}  // namespace gui_test
