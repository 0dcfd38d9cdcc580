#include "platform/own_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/trusted_file.h"

namespace {

std::string LoaderError() {
  const char* reason = dlerror();
  return reason ? reason : "not found";
}

std::mutex g_listenerLock;
UntrustedModuleListener g_listener;

void TellUntrusted(const std::string& exposedPlace) {
  UntrustedModuleListener listener;
  {
    const std::lock_guard lock(g_listenerLock);
    listener = g_listener;
  }
  if (listener) listener(exposedPlace);
}

// The symbol from the module at path when the module can be trusted; else null, with why in reason and,
// when another user could have put it there or changed it, the place that lets them in exposedPlace.
void* LoadTrustedSymbol(const std::filesystem::path& path, const char* symbol, std::string& reason,
                        std::string& exposedPlace) {
  TrustedFile checked = OpenTrustedFile(path);
  if (!checked.file.valid()) {
    reason = checked.refusal;
    if (checked.exposure != Exposure::kNone) exposedPlace = checked.exposedPlace.string();
    return nullptr;
  }
  // The loader opens the very file checked, through its descriptor. The descriptor stays open for the
  // module's life (it is never unloaded): the loader knows the module by this name, and would take a
  // later module opened under the same number for this one.
  const std::string name = "/proc/self/fd/" + std::to_string(checked.file.get());
  void* module = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    reason = path.string() + ": " + LoaderError();
    return nullptr;
  }
  if (void* address = dlsym(module, symbol)) {
    checked.file.Release();
    return address;
  }
  reason = path.string() + ": " + LoaderError();
  dlclose(module);
  return nullptr;
}

}  // namespace

OwnModuleSymbol LoadOwnModuleSymbol(const std::string& builtPath, const char* symbol) {
  const std::filesystem::path built(builtPath);
  std::vector<std::filesystem::path> candidates;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without the program's own folder the bare name would go to the loader's search path.
  if (!error) candidates.push_back(program.parent_path() / built.filename());
  candidates.push_back(built);
  std::string reasons;
  std::string exposedPlace;
  for (const std::filesystem::path& path : candidates) {
    std::string reason;
    std::string exposed;
    if (void* address = LoadTrustedSymbol(path, symbol, reason, exposed)) return {address, ""};
    reasons += (reasons.empty() ? "" : "; ") + reason;
    if (exposedPlace.empty()) exposedPlace = exposed;
  }
  if (!exposedPlace.empty()) TellUntrusted(exposedPlace);
  return {nullptr, reasons};
}

void SetUntrustedModuleListener(UntrustedModuleListener listener) {
  const std::lock_guard lock(g_listenerLock);
  g_listener = std::move(listener);
}
