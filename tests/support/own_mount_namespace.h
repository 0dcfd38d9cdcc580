#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// What a program printed (its output and errors together) and its exit status.
struct ProgramRun {
  std::string output;
  int status = -1;
};

// Runs argv in a child process of its own mount namespace, after prepare has run there (what the test
// mounts or sets for the program; an error text when it failed, which is thrown). Nothing outside the
// child sees its mounts, and they go with it. Nothing, and why in skipped, when the child cannot have a
// mount namespace: that takes root's privilege.
std::optional<ProgramRun> RunInOwnMountNamespace(const std::vector<std::string>& argv,
                                                 const std::function<std::string()>& prepare, std::string& skipped);

// For prepare: makes the folder of file, in the caller's mount namespace, one of the mode (and of the
// group, where one is given) that holds a copy of file, as a memory file system mounted over it. The copy
// is made first in spare, a folder outside it. An error text when it failed, else empty.
std::string CoverFolderOf(const std::filesystem::path& file, mode_t mode, std::optional<gid_t> group,
                          const std::filesystem::path& spare);

}  // namespace testing_support
