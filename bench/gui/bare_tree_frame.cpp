// The floor of the start benchmark: a bare wxWidgets frame with a tree, as a program of its own. It
// makes the same frame and tree as the benchmark's in-process bare frame, 640x480 client size, shows
// it and waits; nothing else.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

class BareTreeFrameApp : public wxApp {
 public:
  bool OnInit() override {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bare");
    auto* tree = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS);
    tree->AddRoot("root");
    frame->SetClientSize(640, 480);
    frame->Show();
    return true;
  }
};

wxIMPLEMENT_APP(BareTreeFrameApp);
