#include "platform/own_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::string LoaderError() {
  const char* reason = dlerror();
  return reason ? reason : "not found";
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
  std::string reason = "not found";
  for (const std::filesystem::path& path : candidates) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      reason = LoaderError();
      continue;
    }
    if (void* address = dlsym(module, symbol)) return {address, ""};
    reason = LoaderError();
    dlclose(module);
  }
  return {nullptr, reason};
}
