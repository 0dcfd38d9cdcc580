#pragma once

#include <filesystem>
#include <optional>
#include <string>

// A module the build makes beside the program (a part whose libraries are loaded only when first
// needed): loaded from the folder of the running program, else from where the build put it, never by
// the loader's search path, and only a file that no one but the holder and root can have put there or
// changed (platform/trusted_file.h); any other is refused as a missing one is. It stays loaded for the
// process's life.

// The place on the way to a module (a folder, a link or the file) that lets another user put it there or
// change it.
struct ExposedPlace {
  std::filesystem::path path;
  bool holderOwnsIt = false;  // the holder can let no one else write it; else only moving the program helps
};

struct OwnModuleSymbol {
  void* address = nullptr;  // null when the module or its symbol could not be loaded
  std::string error;        // why not, for each place looked at
  std::optional<ExposedPlace> exposed;  // when refused because another user could have put it there or changed it
};

// builtPath: the module's file as the build made it (its name is looked for beside the program first).
OwnModuleSymbol LoadOwnModuleSymbol(const std::string& builtPath, const char* symbol);

// Whether the loader would refuse the module because another user could have put it where it is or
// changed it: its files checked as the loader checks them, nothing loaded. Nothing when one of them would
// be taken, or when none is refused for that (none there at all).
std::optional<ExposedPlace> OwnModuleExposure(const std::string& builtPath);
