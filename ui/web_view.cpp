#include "ui/web_view.h"

#include <cstdlib>
#include <string>

#include "core/log.h"
#include "platform/own_module.h"

namespace ui {
namespace {

using MakeFunction = wxWebView* (*)(wxWindow*, int, const wxString&, const wxPoint&, const wxSize&);

// The web views it made and the classes it registered live on with the module.
MakeFunction LoadMaker() {
  const OwnModuleSymbol loaded = LoadOwnModuleSymbol(KW_WEB_VIEW_MODULE, "KwMakeWebView");
  if (!loaded.address) WriteLog("The web view module could not be loaded: %s", loaded.error.c_str());
  return reinterpret_cast<MakeFunction>(loaded.address);
}

}  // namespace

void PrepareWebEngine() { setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0); }

wxWebView* MakeWebView(wxWindow* parent, int id, const wxString& url, const wxPoint& position, const wxSize& size) {
  static const MakeFunction make = LoadMaker();
  return make ? make(parent, id, url, position, size) : nullptr;
}

std::string WebViewModulePath() { return KW_WEB_VIEW_MODULE; }

}  // namespace ui
