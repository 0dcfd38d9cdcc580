#pragma once

#include <wx/webview.h>

#include <string>

namespace ui {

// Sets the web engine up as lightly as it still shows a page: it composites nothing with GL and draws
// in software, which keeps the graphics libraries' buffers out of its processes. The engine reads this
// from the process's environment when it starts, so the program calls it first thing, while no other
// thread runs; a choice the user made in the environment stays.
void PrepareWebEngine();

// A web view, made by the program's web-view module, which is loaded the first time a web view is
// asked for: the web engine and its libraries (some 30 MiB resident) stay out of the process until a
// window shows web content. An empty address opens the engine's blank page. nullptr when the module or
// the engine is missing (logged). UI thread only.
wxWebView* MakeWebView(wxWindow* parent, int id, const wxString& url, const wxPoint& position, const wxSize& size);

// The web-view module's file as the build made it, for a check of it before any web view is made.
std::string WebViewModulePath();

}  // namespace ui
