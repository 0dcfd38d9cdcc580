#pragma once

#include <filesystem>

// Module files planted where the program would refuse or take them, for the tests of what the main window
// tells the holder. Nothing in them is loaded: the check looks at the places only.
namespace testing_support {

enum class ModulePlace {
  kOwn,           // a folder of the holder's that no one else may write
  kOpenToOthers,  // a folder of the holder's that anyone may write
  kAnotherUsers,  // a folder of another user's (only root can give it away)
};

// A module file in a new folder `folder` under base, at that kind of place; its path.
std::filesystem::path PlantModule(const std::filesystem::path& base, const char* folder, ModulePlace place);

}  // namespace testing_support
