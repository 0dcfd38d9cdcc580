#include "platform/own_module.h"

#include <dlfcn.h>

#include <system_error>
#include <vector>

#include "platform/trusted_file.h"

namespace {

std::string LoaderError() {
  const char* reason = dlerror();
  return reason ? reason : "not found";
}

// Where the module is looked for, in order: beside the program, then where the build put it.
std::vector<std::filesystem::path> Candidates(const std::string& builtPath) {
  const std::filesystem::path built(builtPath);
  std::vector<std::filesystem::path> candidates;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without the program's own folder the bare name would go to the loader's search path.
  if (!error) candidates.push_back(program.parent_path() / built.filename());
  candidates.push_back(built);
  return candidates;
}

std::optional<ExposedPlace> ExposureOf(const TrustedFile& checked) {
  if (checked.exposure == Exposure::kNone) return std::nullopt;
  return ExposedPlace{checked.exposedPlace, checked.holderOwnsExposedPlace};
}

// The symbol from the module at path when the module can be trusted; else null, with why in reason and,
// when another user could have put it there or changed it, the place that lets them in exposed.
void* LoadTrustedSymbol(const std::filesystem::path& path, const char* symbol, std::string& reason,
                        std::optional<ExposedPlace>& exposed) {
  TrustedFile checked = OpenTrustedFile(path);
  if (!checked.file.valid()) {
    reason = checked.refusal;
    exposed = ExposureOf(checked);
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
  OwnModuleSymbol refused;
  for (const std::filesystem::path& path : Candidates(builtPath)) {
    std::string reason;
    std::optional<ExposedPlace> exposed;
    if (void* address = LoadTrustedSymbol(path, symbol, reason, exposed)) return {address, "", std::nullopt};
    refused.error += (refused.error.empty() ? "" : "; ") + reason;
    if (!refused.exposed) refused.exposed = std::move(exposed);
  }
  return refused;
}

std::optional<ExposedPlace> OwnModuleExposure(const std::string& builtPath) {
  std::optional<ExposedPlace> first;
  for (const std::filesystem::path& path : Candidates(builtPath)) {
    const TrustedFile checked = OpenTrustedFile(path);
    if (checked.file.valid()) return std::nullopt;
    if (!first) first = ExposureOf(checked);
  }
  return first;
}
