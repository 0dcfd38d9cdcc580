#include "platform/private_group.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/name_service_sources.h"

namespace {

constexpr const char* kNameServiceConfiguration = "/etc/nsswitch.conf";

// An entry larger than this is not believed.
constexpr std::size_t kLargestEntry = std::size_t{1} << 20;

// Calls read(buffer) with a buffer that grows while read answers ERANGE; read's last answer.
template <typename Read>
int ReadGrowing(long suggested, Read read) {
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  for (;;) {
    const int error = read(buffer);
    if (error != ERANGE || buffer.size() >= kLargestEntry) return error;
    buffer.resize(buffer.size() * 2);
  }
}

// Why the account and group databases cannot be read whole, from the sources nsswitch.conf names for
// them; nothing when local files are all it names.
std::optional<std::string> WhyNotReadWhole() {
  const std::optional<std::string> configuration = ReadFileBytes(kNameServiceConfiguration);
  if (!configuration) return std::string(kNameServiceConfiguration) + " cannot be read";
  const std::optional<std::string> why = WhyNotLocalFilesAlone(*configuration);
  if (!why) return std::nullopt;
  return std::string(kNameServiceConfiguration) + " " + *why;
}

struct Account {
  std::string name;
  gid_t group = 0;
};

std::optional<Account> AccountOf(uid_t user) {
  std::optional<Account> account;
  ReadGrowing(sysconf(_SC_GETPW_R_SIZE_MAX), [&](std::vector<char>& buffer) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found);
    if (error == 0 && found != nullptr) account = Account{entry.pw_name, entry.pw_gid};
    return error;
  });
  return account;
}

// Goes through an enumeration from its start: next(buffer, objection) reads the next entry into the
// buffer (a getXXent_r: 0 when read, ENOENT past the last) and sets objection when the entry tells
// against the group. The objection, or why not every entry could be read; nothing when all were read
// and none told against it.
template <typename Next>
std::optional<std::string> FirstObjection(long suggestedBuffer, Next next) {
  std::optional<std::string> objection;
  int error = 0;
  while (!objection && error == 0) {
    error = ReadGrowing(suggestedBuffer, [&](std::vector<char>& buffer) { return next(buffer, objection); });
  }
  if (objection) return objection;
  if (error != ENOENT) return "not every entry could be read: " + std::string(std::strerror(error));
  return std::nullopt;
}

// Why the group's entries (all of them: a second one may share its number) tell against it being the
// holder's alone: one lists another member, or there is none.
std::optional<std::string> WhyNotTheHoldersAlone(gid_t group, const std::string& holder) {
  bool known = false;
  setgrent();
  std::optional<std::string> objection = FirstObjection(
      sysconf(_SC_GETGR_R_SIZE_MAX), [&](std::vector<char>& buffer, std::optional<std::string>& against) {
        struct group entry {};
        struct group* found = nullptr;
        const int read = getgrent_r(&entry, buffer.data(), buffer.size(), &found);
        if (read != 0 || found == nullptr) return read != 0 ? read : ENOENT;
        if (entry.gr_gid != group) return 0;
        known = true;
        for (char** member = entry.gr_mem; member != nullptr && *member != nullptr && !against; ++member) {
          if (holder != *member) {
            against = "its entry " + std::string(entry.gr_name) + " lists another member, " + *member;
          }
        }
        return 0;
      });
  endgrent();
  if (!objection && !known) objection = "the group database has no entry of it";
  return objection;
}

// Why another account than the holder's has the group as its primary group, read from every account.
std::optional<std::string> WhyAnotherHasAsPrimary(gid_t group, uid_t holder) {
  setpwent();
  std::optional<std::string> objection = FirstObjection(
      sysconf(_SC_GETPW_R_SIZE_MAX), [&](std::vector<char>& buffer, std::optional<std::string>& against) {
        passwd entry{};
        passwd* found = nullptr;
        const int read = getpwent_r(&entry, buffer.data(), buffer.size(), &found);
        if (read != 0 || found == nullptr) return read != 0 ? read : ENOENT;
        if (entry.pw_gid == group && entry.pw_uid != holder) {
          against = "the account " + std::string(entry.pw_name) + " has it as its primary group too";
        }
        return 0;
      });
  endpwent();
  return objection;
}

PrivateGroup Learn() {
  if (std::optional<std::string> why = WhyNotReadWhole()) return {std::nullopt, std::move(*why)};
  const uid_t holder = geteuid();
  const std::optional<Account> account = AccountOf(holder);
  if (!account) return {std::nullopt, "the account database has no account of uid " + std::to_string(holder)};
  std::optional<std::string> why = WhyNotTheHoldersAlone(account->group, account->name);
  if (!why) why = WhyAnotherHasAsPrimary(account->group, holder);
  if (why) return {std::nullopt, "the holder's primary group (gid " + std::to_string(account->group) + "): " + *why};
  return {account->group, ""};
}

}  // namespace

// The enumerations of accounts and groups have one position for the whole process: the one learning,
// which the static's initialisation keeps to one thread, is their only reader.
const PrivateGroup& HoldersPrivateGroup() {
  static const PrivateGroup learnt = Learn();
  return learnt;
}
