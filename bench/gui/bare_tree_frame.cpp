// The floor of the start benchmark as a program of its own: the benchmark's bare frame with a tree,
// shown; nothing else.
#include <wx/app.h>

#include "bench/gui/bare_tree_window.h"

class BareTreeFrameApp : public wxApp {
 public:
  bool OnInit() override {
    ShowBareTreeWindow();
    return true;
  }
};

wxIMPLEMENT_APP(BareTreeFrameApp);
