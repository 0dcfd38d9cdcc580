#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/own_module.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPlantedMark = 1729;  // what the planted module's KwPlantedModuleMark answers

std::error_code LastError() { return {errno, std::generic_category()}; }

// Exactly the mode given, whatever the umask.
fs::path WithMode(const fs::path& path, mode_t mode) {
  if (chmod(path.c_str(), mode) != 0) throw fs::filesystem_error("chmod", path, LastError());
  return path;
}

fs::path Folder(const fs::path& path, mode_t mode) {
  fs::create_directories(path);
  return WithMode(path, mode);
}

fs::path Module(const fs::path& folder, mode_t mode = 0644) {
  const fs::path path = folder / "planted.so";
  fs::copy_file(KW_PLANTED_MODULE, path);
  return WithMode(path, mode);
}

fs::path Link(const fs::path& folder, const fs::path& target) {
  const fs::path path = folder / "planted.so";
  fs::create_symlink(target, path);
  return path;
}

// Gives what lies at path (a link itself, not its target) to another user; only root can.
fs::path GiveAway(const fs::path& path) {
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr || lchown(path.c_str(), nobody->pw_uid, static_cast<gid_t>(-1)) != 0) {
    throw fs::filesystem_error("lchown", path, LastError());
  }
  return path;
}

// What the loader made of a planted module: the mark it answered when loaded, else why it was refused.
struct Loaded {
  std::optional<int> mark;
  std::string error;
};

Loaded Load(const fs::path& path) {
  const OwnModuleSymbol loaded = LoadOwnModuleSymbol(path.string(), "KwPlantedModuleMark");
  if (loaded.address == nullptr) return {std::nullopt, loaded.error};
  return {reinterpret_cast<int (*)()>(loaded.address)(), ""};
}

// refusal: a part of the error when the module must be refused; null when it must load.
void ExpectLoadedAsPlanted(const Loaded& loaded, const char* refusal) {
  if (refusal == nullptr) {
    EXPECT_EQ(loaded.mark, kPlantedMark) << loaded.error;
  } else {
    EXPECT_FALSE(loaded.mark.has_value()) << "loaded";
    EXPECT_NE(loaded.error.find(refusal), std::string::npos) << loaded.error;
  }
}

struct Planting {
  const char* name;
  // Plants the module under base (a fresh folder of the holder's) and gives the path to load it by.
  std::function<fs::path(const fs::path& base)> plant;
  const char* refusal;     // a part of the error when the module must be refused; null when it must load
  bool givesAway = false;  // gives something to another user: run as root only
};

constexpr const char* kOthersMayWrite = "may be written by others than its owner";
constexpr const char* kAnotherUsers = "belongs to another user";

const Planting kPlantings[] = {
    {"InAFolderOfItsOwn", [](const fs::path& base) { return Module(Folder(base / "own", 0755)); }, nullptr},
    {"InAFolderOthersMayWrite", [](const fs::path& base) { return Module(Folder(base / "open", 0757)); },
     kOthersMayWrite},
    {"UnderAFolderOthersMayWrite",
     [](const fs::path& base) { return Module(Folder(Folder(base / "open", 0777) / "own", 0755)); }, kOthersMayWrite},
    // A sticky folder keeps what is not another's from them, but anyone may add a file to it.
    {"InAStickyFolderOthersMayWrite", [](const fs::path& base) { return Module(Folder(base / "tmp", 01777)); },
     kOthersMayWrite},
    {"UnderAStickyFolderOthersMayWrite",
     [](const fs::path& base) { return Module(Folder(Folder(base / "tmp", 01777) / "own", 0755)); }, nullptr},
    {"AFileOthersMayWrite", [](const fs::path& base) { return Module(Folder(base / "own", 0755), 0646); },
     kOthersMayWrite},
    {"AFileOfAnotherUser", [](const fs::path& base) { return GiveAway(Module(Folder(base / "own", 0755))); },
     kAnotherUsers, true},
    {"InAFolderOfAnotherUser",
     [](const fs::path& base) {
       const fs::path module = Module(Folder(base / "theirs", 0755));
       GiveAway(module.parent_path());
       return module;
     },
     kAnotherUsers, true},
    {"ALinkToAModuleInAFolderOthersMayWrite",
     [](const fs::path& base) { return Link(Folder(base / "own", 0755), Module(Folder(base / "open", 0757))); },
     kOthersMayWrite},
    {"ALinkInAFolderOthersMayWrite",
     [](const fs::path& base) { return Link(Folder(base / "open", 0757), Module(Folder(base / "own", 0755))); },
     kOthersMayWrite},
    {"ARelativeLinkUpIntoAFolderOthersMayWrite",
     [](const fs::path& base) {
       Module(Folder(base / "open", 0757));
       return Link(Folder(base / "own", 0755), "../open/planted.so");
     },
     kOthersMayWrite},
    {"ALinkOfAnotherUserInAStickyFolder",
     [](const fs::path& base) {
       return GiveAway(Link(Folder(base / "tmp", 01777), Module(Folder(base / "own", 0755))));
     },
     kAnotherUsers, true},
    {"ALinkToAModuleOfItsOwn",
     [](const fs::path& base) { return Link(Folder(base / "links", 0755), Module(Folder(base / "own", 0755))); },
     nullptr},
};

void PrintTo(const Planting& planting, std::ostream* out) { *out << planting.name; }

class PlantedModuleTest : public ::testing::TestWithParam<Planting> {};

TEST_P(PlantedModuleTest, LoadsOnlyWhatNoOneElseCanHavePutThereOrChanged) {
  const Planting& planting = GetParam();
  if (planting.givesAway && geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const testing_support::TempDir base;
  const fs::path path = planting.plant(base.path());

  ExpectLoadedAsPlanted(Load(path), planting.refusal);
}

INSTANTIATE_TEST_SUITE_P(Plantings, PlantedModuleTest, ::testing::ValuesIn(kPlantings),
                         [](const ::testing::TestParamInfo<Planting>& info) { return std::string(info.param.name); });

// --- What a group may write besides its owner: only the holder's own private group (the holder's primary
// group, which no other account lists as a member or has as its primary group) may.

// The account databases the loader reads: the holder's (root's) account and the others.
struct Accounts {
  std::string passwd;
  std::string group;
};

constexpr uid_t kOtherUser = 42101;
constexpr gid_t kHoldersGroup = 42001;  // the holder's primary group
constexpr gid_t kOthersGroup = 42002;   // the other user's

std::string Account(const char* name, uid_t user, gid_t group) {
  return std::string(name) + ":x:" + std::to_string(user) + ":" + std::to_string(group) + "::/nonexistent:/bin/sh\n";
}

std::string Group(const char* name, gid_t group, const char* members = "") {
  return std::string(name) + ":x:" + std::to_string(group) + ":" + members + "\n";
}

const std::string kHolder = Account("root", 0, kHoldersGroup);
const std::string kOther = Account("kwother", kOtherUser, kOthersGroup);
// Each user with a group of their own, as systems that give every user one set them up.
const Accounts kPrivateGroups{kHolder + kOther, Group("kwholder", kHoldersGroup) + Group("kwother", kOthersGroup)};

fs::path OfGroup(const fs::path& path, gid_t group) {
  if (lchown(path.c_str(), static_cast<uid_t>(-1), group) != 0) throw fs::filesystem_error("lchown", path, LastError());
  return path;
}

struct GroupPlanting {
  const char* name;
  Accounts accounts;
  std::function<fs::path(const fs::path& base)> plant;
  const char* refusal;  // as Planting's
};

const GroupPlanting kGroupPlantings[] = {
    {"InAFolderOnlyTheHoldersOwnGroupMayWrite", kPrivateGroups,
     [](const fs::path& base) { return Module(OfGroup(Folder(base / "own", 0775), kHoldersGroup)); }, nullptr},
    {"UnderAFolderOnlyTheHoldersOwnGroupMayWrite", kPrivateGroups,
     [](const fs::path& base) {
       return Module(Folder(OfGroup(Folder(base / "own", 0775), kHoldersGroup) / "sub", 0755));
     },
     nullptr},
    {"AFileOnlyTheHoldersOwnGroupMayWrite", kPrivateGroups,
     [](const fs::path& base) { return OfGroup(Module(Folder(base / "own", 0755), 0664), kHoldersGroup); }, nullptr},
    {"InAFolderOfTheHoldersOwnGroupThatListsTheHolder",
     {kHolder + kOther, Group("kwholder", kHoldersGroup, "root") + Group("kwother", kOthersGroup)},
     [](const fs::path& base) { return Module(OfGroup(Folder(base / "own", 0775), kHoldersGroup)); }, nullptr},
    {"InAFolderOfTheHoldersGroupThatListsAnotherMember",
     {kHolder + kOther, Group("kwholder", kHoldersGroup, "root,kwother") + Group("kwother", kOthersGroup)},
     [](const fs::path& base) { return Module(OfGroup(Folder(base / "own", 0775), kHoldersGroup)); },
     kOthersMayWrite},
    {"InAFolderOfTheHoldersGroupThatIsAnotherUsersPrimaryGroup",
     {kHolder + Account("kwother", kOtherUser, kHoldersGroup), Group("kwholder", kHoldersGroup)},
     [](const fs::path& base) { return Module(OfGroup(Folder(base / "own", 0775), kHoldersGroup)); },
     kOthersMayWrite},
    {"InAFolderOfAnotherUsersGroup", kPrivateGroups,
     [](const fs::path& base) { return Module(OfGroup(Folder(base / "group", 0775), kOthersGroup)); },
     kOthersMayWrite},
    {"UnderAFolderOfAnotherUsersGroup", kPrivateGroups,
     [](const fs::path& base) {
       return Module(Folder(OfGroup(Folder(base / "group", 0775), kOthersGroup) / "own", 0755));
     },
     kOthersMayWrite},
    {"AFileOfAnotherUsersGroup", kPrivateGroups,
     [](const fs::path& base) { return OfGroup(Module(Folder(base / "own", 0755), 0664), kOthersGroup); },
     kOthersMayWrite},
    {"InAFolderOfTheHoldersGroupThatTheGroupsDoNotKnow", {kHolder + kOther, Group("kwother", kOthersGroup)},
     [](const fs::path& base) { return Module(OfGroup(Folder(base / "own", 0775), kHoldersGroup)); },
     kOthersMayWrite},
    {"InAFolderOfTheHoldersGroupWhenTheHolderHasNoAccount", {kOther, kPrivateGroups.group},
     [](const fs::path& base) { return Module(OfGroup(Folder(base / "own", 0775), kHoldersGroup)); },
     kOthersMayWrite},
    {"InAFolderOfTheHoldersOwnGroupThatOthersMayWriteToo", kPrivateGroups,
     [](const fs::path& base) { return Module(OfGroup(Folder(base / "open", 0777), kHoldersGroup)); },
     kOthersMayWrite},
};

void PrintTo(const GroupPlanting& planting, std::ostream* out) { *out << planting.name; }

// The loader's outcome for path in a child process of its own mount namespace, in which the account
// databases (and the name service's choice of them) are the files in folder: nothing outside the child
// sees them, and they go with it. Nothing, and why in skipped, when the child cannot have them: a mount
// namespace takes root's privilege to make.
std::optional<Loaded> LoadSeeingAccounts(const fs::path& folder, const fs::path& path, std::string& skipped) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(LastError(), "pipe2");
  const pid_t child = fork();
  if (child < 0) throw std::system_error(LastError(), "fork");
  if (child == 0) {
    std::string report;
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      report = std::string("Sno mount namespace of its own: ") + std::strerror(errno);
    } else {
      for (const char* file : {"passwd", "group", "nsswitch.conf"}) {
        const std::string target = std::string("/etc/") + file;
        if (report.empty() && mount((folder / file).c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
          report = "F" + target + " could not be replaced: " + std::strerror(errno);
        }
      }
      if (report.empty()) {
        const Loaded loaded = Load(path);
        report = loaded.mark ? "L" + std::to_string(*loaded.mark) : "R" + loaded.error;
      }
    }
    const ssize_t written = write(ends[1], report.data(), report.size());
    _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  close(ends[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0) report.append(buffer, static_cast<std::size_t>(got));
    else if (errno != EINTR) break;
  }
  close(ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (report.empty()) throw std::runtime_error("the child reported nothing (status " + std::to_string(status) + ")");
  const std::string rest = report.substr(1);
  switch (report.front()) {
    case 'S':
      skipped = rest;
      return std::nullopt;
    case 'L':
      return Loaded{std::stoi(rest), ""};
    case 'R':
      return Loaded{std::nullopt, rest};
    default:
      throw std::runtime_error(rest);
  }
}

class GroupWritableModuleTest : public ::testing::TestWithParam<GroupPlanting> {};

TEST_P(GroupWritableModuleTest, LoadsWhatOnlyTheHoldersOwnPrivateGroupMayWriteBesidesItsOwner) {
  const GroupPlanting& planting = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to any group and have account databases of its own";
  const testing_support::TempDir base;
  const fs::path path = planting.plant(base.path());
  const fs::path accounts = Folder(base / "accounts", 0755);
  testing_support::WriteFile(accounts / "passwd", planting.accounts.passwd);
  testing_support::WriteFile(accounts / "group", planting.accounts.group);
  testing_support::WriteFile(accounts / "nsswitch.conf", "passwd: files\ngroup: files\n");

  std::string skipped;
  const std::optional<Loaded> loaded = LoadSeeingAccounts(accounts, path, skipped);
  if (!loaded) GTEST_SKIP() << skipped;
  ExpectLoadedAsPlanted(*loaded, planting.refusal);
}

INSTANTIATE_TEST_SUITE_P(GroupPlantings, GroupWritableModuleTest, ::testing::ValuesIn(kGroupPlantings),
                         [](const ::testing::TestParamInfo<GroupPlanting>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
