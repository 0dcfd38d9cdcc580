// The floor of the web panel's memory as a program of its own: a bare frame holding a web view made
// with the toolkit's default settings, 640x480 client size, showing the address it is given.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/webview.h>

class BareWebFrameApp : public wxApp {
 public:
  bool OnInit() override {
    if (argc != 2) return false;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bare web");
    wxWebView::New(frame, wxID_ANY, argv[1]);
    frame->SetClientSize(640, 480);
    frame->Show();
    return true;
  }
};

wxIMPLEMENT_APP(BareWebFrameApp);
