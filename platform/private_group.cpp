#include "platform/private_group.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

namespace {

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

// Whether the group database knows the group and lists no member but the one named.
bool ListsNoMemberBut(gid_t group, const std::string& name) {
  bool listsNoOther = false;
  ReadGrowing(sysconf(_SC_GETGR_R_SIZE_MAX), [&](std::vector<char>& buffer) {
    struct group entry {};
    struct group* found = nullptr;
    const int error = getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found);
    if (error != 0 || found == nullptr) return error;
    listsNoOther = true;
    for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
      if (name != *member) listsNoOther = false;
    }
    return 0;
  });
  return listsNoOther;
}

// Whether every account has been read and none but the user's own has the group as its primary group.
bool NoOtherAccountHasAsPrimary(gid_t group, uid_t user) {
  // The account enumeration has one position for the whole process: one reader at a time.
  static std::mutex enumeration;
  const std::lock_guard lock(enumeration);
  setpwent();
  bool noOther = true;
  int error = 0;
  while (noOther && error == 0) {
    error = ReadGrowing(sysconf(_SC_GETPW_R_SIZE_MAX), [&](std::vector<char>& buffer) {
      passwd entry{};
      passwd* found = nullptr;
      const int read = getpwent_r(&entry, buffer.data(), buffer.size(), &found);
      if (read == 0 && found == nullptr) return ENOENT;
      if (read == 0 && entry.pw_gid == group && entry.pw_uid != user) noOther = false;
      return read;
    });
  }
  endpwent();
  return noOther && error == ENOENT;  // ENOENT: the end of the accounts, all of them read
}

}  // namespace

std::optional<gid_t> HoldersPrivateGroup() {
  const uid_t holder = geteuid();
  const std::optional<Account> account = AccountOf(holder);
  if (!account || !ListsNoMemberBut(account->group, account->name)) return std::nullopt;
  if (!NoOtherAccountHasAsPrimary(account->group, holder)) return std::nullopt;
  return account->group;
}
