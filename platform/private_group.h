#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// The holder's own private group, as systems that give each user a group of their own set it up (a
// checkout cloned under their umask 002 keeps its folders group-writable): the primary group that the
// holder's account names, when the account and group databases can be read whole, every entry of that
// group lists no member but the holder and no other account has it as its primary group. Then only the
// holder may write what only that group may write besides its owner.
//
// Whole means: local files are the only source that nsswitch.conf names for accounts and groups (a
// directory service answers for the accounts it is asked about, but need not list them all), and every
// group entry is read, not only the first of the group's number (a second entry may share it).
struct PrivateGroup {
  std::optional<gid_t> group;
  std::string whyNone;  // when there is none: why, for the log
};

// Learnt once a process, by its first caller (reading every account takes a while where there are many);
// callable from any thread.
const PrivateGroup& HoldersPrivateGroup();
