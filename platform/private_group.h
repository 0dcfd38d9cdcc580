#pragma once

#include <sys/types.h>

#include <optional>

// The holder's own private group, as systems that give each user a group of their own set it up (a
// checkout cloned under their umask 002 keeps its folders group-writable): the primary group that the
// holder's account names, when the group database knows it, no other user is listed as its member and
// no other account has it as its primary group. Then only the holder may write what only that group
// may write besides its owner. Nothing when that cannot be established from the account databases.
std::optional<gid_t> HoldersPrivateGroup();
