#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What the holder runs so that no one else may write the places that let another user change the
// program's own modules (platform/own_module.h), said alike by the program's notice and kw-module-check.

// The checkout the program was built from and its build folder, links resolved.
std::vector<std::filesystem::path> BuildFolders();

// Whether the place is one of buildFolders or lies below one: all it holds is the build's.
bool IsOfTheBuild(const std::filesystem::path& place, const std::vector<std::filesystem::path>& buildFolders);

// "chmod -R go-w" for the places of the build, whose contents it made alike; a plain "chmod go-w" for any
// other (a folder above them), whose other contents are not the build's to change; one command after the
// other where there are both. Each path quoted for the shell where it has to be.
std::string WriteMendCommand(const std::vector<std::filesystem::path>& places,
                             const std::vector<std::filesystem::path>& buildFolders);
