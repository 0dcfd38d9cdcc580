#include "ui/web_view.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/log.h"

namespace ui {
namespace {

using MakeFunction = wxWebView* (*)(wxWindow*, int, const wxString&, const wxPoint&, const wxSize&);

// The module beside the running program, else where the build put it. It stays loaded for the
// process's life: the web views it made and the classes it registered live on.
MakeFunction LoadMaker() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path built(KW_WEB_VIEW_MODULE);
  for (const std::filesystem::path& path : {program.parent_path() / built.filename(), built}) {
    if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      if (auto make = reinterpret_cast<MakeFunction>(dlsym(module, "KwMakeWebView"))) return make;
    }
  }
  const char* reason = dlerror();
  WriteLog("The web view module could not be loaded: %s", reason ? reason : "not found");
  return nullptr;
}

}  // namespace

void PrepareWebEngine() { setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0); }

wxWebView* MakeWebView(wxWindow* parent, int id, const wxString& url, const wxPoint& position, const wxSize& size) {
  static const MakeFunction make = LoadMaker();
  return make ? make(parent, id, url, position, size) : nullptr;
}

}  // namespace ui
