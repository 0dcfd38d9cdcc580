// The web-view module: the one part of the program linked with the web engine, loaded by
// ui::MakeWebView the first time a window shows web content.
#include <wx/webview.h>

extern "C" __attribute__((visibility("default"))) wxWebView* KwMakeWebView(wxWindow* parent, int id, const wxString& url,
                                                                           const wxPoint& position, const wxSize& size) {
  if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) return nullptr;
  return wxWebView::New(parent, id, url.empty() ? wxString(wxWebViewDefaultURLStr) : url, position, size);
}
