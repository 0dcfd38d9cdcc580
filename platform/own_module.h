#pragma once

#include <functional>
#include <string>

// A module the build makes beside the program (a part whose libraries are loaded only when first
// needed): loaded from the folder of the running program, else from where the build put it, never by
// the loader's search path, and only a file that no one but the holder and root can have put there or
// changed (platform/trusted_file.h); any other is refused as a missing one is. It stays loaded for the
// process's life.
struct OwnModuleSymbol {
  void* address = nullptr;  // null when the module or its symbol could not be loaded
  std::string error;        // why not, for each place looked at
};

// builtPath: the module's file as the build made it (its name is looked for beside the program first).
OwnModuleSymbol LoadOwnModuleSymbol(const std::string& builtPath, const char* symbol);

// Told when a module could not be loaded because another user could have put it where it is or changed
// it, with the place on its way that lets them (a folder, a link or the file). Runs on the thread that
// asked for the module.
using UntrustedModuleListener = std::function<void(const std::string& exposedPlace)>;

// Replaces the listener (an empty one removes it). Callable from any thread.
void SetUntrustedModuleListener(UntrustedModuleListener listener);
