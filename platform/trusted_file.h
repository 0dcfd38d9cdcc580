#pragma once

#include <filesystem>
#include <string>

#include "platform/unique_fd.h"

// A file that no one but the holder (the process's user) and root can have put where it is or changed:
// it and every folder on its way from "/" belong to one of them, and no one else may write them (the
// holder's own private group aside: platform/private_group.h). Links on the way are followed, and their
// own folders are on the way too. A sticky folder that others may write (such as /tmp) may lie on the
// way but never holds the file.

// How a place on the way lets another user put the file there or change it.
enum class Exposure {
  kNone,            // the refusal is of another kind: nothing there, not a file, a loop of links
  kAnotherOwner,    // it belongs to another user
  kOthersMayWrite,  // others than its owner may write it
};

struct TrustedFile {
  UniqueFd file;        // an O_PATH descriptor of the very file that was checked, when it can be trusted
  std::string refusal;  // else why not
  Exposure exposure = Exposure::kNone;
  std::filesystem::path exposedPlace;  // the folder, link or file that exposure is about
  bool holderOwnsExposedPlace = false;  // the holder's own: they can let no one else write it
};

// path: absolute.
TrustedFile OpenTrustedFile(const std::filesystem::path& path);
