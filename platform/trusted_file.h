#pragma once

#include <filesystem>
#include <string>

#include "platform/unique_fd.h"

// A file that no one but the holder (the process's user) and root can have put where it is or changed:
// it and every folder on its way from "/" belong to one of them, and no one else may write them. Links
// on the way are followed, and their own folders are on the way too. A sticky folder that others may
// write (such as /tmp) may lie on the way but never holds the file.
struct TrustedFile {
  UniqueFd file;        // an O_PATH descriptor of the very file that was checked, when it can be trusted
  std::string refusal;  // else why not
};

// path: absolute.
TrustedFile OpenTrustedFile(const std::filesystem::path& path);
