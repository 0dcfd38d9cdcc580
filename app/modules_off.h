#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/own_module.h"

// The program's own modules (platform/own_module.h) that it refuses because another user could have put
// them where they are or changed them, what that turns off, and what the holder is told.

enum class ModuleUse {
  kWebPages,   // the web view's module: the web page under About
  kDownloads,  // the download module: the configuration, the update check and the updates
};

struct OwnModule {
  ModuleUse use;
  std::string builtPath;  // as the build made it
};

struct RefusedModule {
  ModuleUse use;
  ExposedPlace place;  // what lets others in
};

// The modules the loader would refuse so, each checked as it checks them, nothing loaded. Reads the file
// system and, where a group may write, the account databases (once a process): off the UI thread.
std::vector<RefusedModule> RefusedModules(const std::vector<OwnModule>& modules);

// The notice ("870=") for what was refused: what is off (the web page, the downloads or both), the places
// that let others in, and the mend that fits: where the holder owns them all, the command that lets no
// one else write them (platform/write_mend.h: buildFolders, those of the program's build), else moving
// the checkout into a folder of the holder's own.
std::wstring ModulesOffNotice(const std::vector<RefusedModule>& refused,
                              const std::vector<std::filesystem::path>& buildFolders);
