// kw-test-module-loader STEP...: the program's module loader in a process of its own, for the tests that
// give it account databases of their own (in a mount namespace of the test's): it learns from them as a
// starting program does. A step "load:PATH" loads the planted module at PATH and prints "L" and the mark
// it answers, or "R" and why it was refused, a line each; "bind:FILE:TARGET" binds FILE over TARGET
// before the steps after it.
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/own_module.h"

namespace {

bool Load(const std::string& path) {
  const OwnModuleSymbol loaded = LoadOwnModuleSymbol(path, "KwPlantedModuleMark");
  if (loaded.address != nullptr) {
    std::printf("L%d\n", reinterpret_cast<int (*)()>(loaded.address)());
  } else {
    std::printf("R%s\n", loaded.error.c_str());
  }
  return std::fflush(stdout) == 0;
}

bool Bind(const std::string& fileAndTarget) {
  const std::size_t colon = fileAndTarget.find(':');
  if (colon == std::string::npos) return false;
  const std::string file = fileAndTarget.substr(0, colon);
  const std::string target = fileAndTarget.substr(colon + 1);
  if (mount(file.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0) return true;
  std::fprintf(stderr, "%s could not be bound over %s: %s\n", file.c_str(), target.c_str(), std::strerror(errno));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    const bool done = step.starts_with("load:") ? Load(step.substr(5))
                      : step.starts_with("bind:") ? Bind(step.substr(5))
                                                  : false;
    if (!done) {
      std::fprintf(stderr, "step %s failed\n", step.c_str());
      return 2;
    }
  }
  return 0;
}
