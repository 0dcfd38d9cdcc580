#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "platform/own_module.h"
#include "tests/support/own_mount_namespace.h"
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
// group, which no entry of it lists another member of and no other account has as its primary group,
// read from databases that can be read whole: local files alone) may.

constexpr const char* kLocalFilesOnly = "passwd: files\ngroup: files\n";

// The account databases the loader reads: the holder's (root's) account and the others, and the name
// service's choice of their sources.
struct Accounts {
  std::string passwd;
  std::string group;
  std::string nameService = kLocalFilesOnly;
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
const std::string kPrivateGroupEntries = Group("kwholder", kHoldersGroup) + Group("kwother", kOthersGroup);
const Accounts kPrivateGroups{kHolder + kOther, kPrivateGroupEntries};

// The private groups, with the sources the name service names for them.
Accounts WithNameService(std::string nameService) {
  return {kPrivateGroups.passwd, kPrivateGroups.group, std::move(nameService)};
}

fs::path OfGroup(const fs::path& path, gid_t group) {
  if (lchown(path.c_str(), static_cast<uid_t>(-1), group) != 0) throw fs::filesystem_error("lchown", path, LastError());
  return path;
}

fs::path InAFolderOfTheHoldersGroup(const fs::path& base) {
  return Module(OfGroup(Folder(base / "own", 0775), kHoldersGroup));
}

// Writes the databases into a folder of their own under base.
fs::path PlantAccounts(const fs::path& base, const Accounts& accounts) {
  const fs::path folder = Folder(base / "accounts", 0755);
  testing_support::WriteFile(folder / "passwd", accounts.passwd);
  testing_support::WriteFile(folder / "group", accounts.group);
  testing_support::WriteFile(folder / "nsswitch.conf", accounts.nameService);
  return folder;
}

struct GroupPlanting {
  const char* name;
  Accounts accounts;
  std::function<fs::path(const fs::path& base)> plant;
  const char* refusal;  // as Planting's
};

const GroupPlanting kGroupPlantings[] = {
    {"InAFolderOnlyTheHoldersOwnGroupMayWrite", kPrivateGroups, InAFolderOfTheHoldersGroup, nullptr},
    {"UnderAFolderOnlyTheHoldersOwnGroupMayWrite", kPrivateGroups,
     [](const fs::path& base) {
       return Module(Folder(OfGroup(Folder(base / "own", 0775), kHoldersGroup) / "sub", 0755));
     },
     nullptr},
    {"AFileOnlyTheHoldersOwnGroupMayWrite", kPrivateGroups,
     [](const fs::path& base) { return OfGroup(Module(Folder(base / "own", 0755), 0664), kHoldersGroup); }, nullptr},
    {"InAFolderOfTheHoldersOwnGroupThatListsTheHolder",
     {kHolder + kOther, Group("kwholder", kHoldersGroup, "root") + Group("kwother", kOthersGroup)},
     InAFolderOfTheHoldersGroup, nullptr},
    {"InAFolderOfTheHoldersGroupThatListsAnotherMember",
     {kHolder + kOther, Group("kwholder", kHoldersGroup, "root,kwother") + Group("kwother", kOthersGroup)},
     InAFolderOfTheHoldersGroup, "its entry kwholder lists another member, kwother"},
    // A second entry of the group's number (groupadd -o), after the first one, that lists another user.
    {"InAFolderOfTheHoldersGroupThatASecondEntryOfItsNumberListsAnotherMember",
     {kHolder + kOther, kPrivateGroupEntries + Group("kwshared", kHoldersGroup, "kwother")},
     InAFolderOfTheHoldersGroup, "its entry kwshared lists another member, kwother"},
    {"InAFolderOfTheHoldersGroupThatIsAnotherUsersPrimaryGroup",
     {kHolder + Account("kwother", kOtherUser, kHoldersGroup), Group("kwholder", kHoldersGroup)},
     InAFolderOfTheHoldersGroup, "the account kwother has it as its primary group too"},
    {"InAFolderOfAnotherUsersGroup", kPrivateGroups,
     [](const fs::path& base) { return Module(OfGroup(Folder(base / "group", 0775), kOthersGroup)); },
     "not the holder's own private group"},
    {"UnderAFolderOfAnotherUsersGroup", kPrivateGroups,
     [](const fs::path& base) {
       return Module(Folder(OfGroup(Folder(base / "group", 0775), kOthersGroup) / "own", 0755));
     },
     kOthersMayWrite},
    {"AFileOfAnotherUsersGroup", kPrivateGroups,
     [](const fs::path& base) { return OfGroup(Module(Folder(base / "own", 0755), 0664), kOthersGroup); },
     kOthersMayWrite},
    {"InAFolderOfTheHoldersGroupThatTheGroupsDoNotKnow", {kHolder + kOther, Group("kwother", kOthersGroup)},
     InAFolderOfTheHoldersGroup, "the group database has no entry of it"},
    {"InAFolderOfTheHoldersGroupWhenTheHolderHasNoAccount", {kOther, kPrivateGroups.group},
     InAFolderOfTheHoldersGroup, "the account database has no account of uid 0"},
    {"InAFolderOfTheHoldersOwnGroupThatOthersMayWriteToo", kPrivateGroups,
     [](const fs::path& base) { return Module(OfGroup(Folder(base / "open", 0777), kHoldersGroup)); },
     kOthersMayWrite},
    // Local files alone can be read whole: a directory service answers for the accounts it is asked
    // about, but need not list them, and another may have the group as its primary one or be listed in it.
    {"WhenTheAccountsComeFromADirectoryToo", WithNameService("passwd: files ldap\ngroup: files\n"),
     InAFolderOfTheHoldersGroup, "names \"files ldap\" for passwd"},
    {"WhenTheGroupsComeFromADirectoryToo", WithNameService("passwd: files\ngroup: files [SUCCESS=merge] sss\n"),
     InAFolderOfTheHoldersGroup, "names \"files sss\" for group"},
    {"WhenTheSupplementaryGroupsComeFromADirectory",
     WithNameService("passwd: files\ngroup: files\ninitgroups: files ldap\n"), InAFolderOfTheHoldersGroup,
     "names \"files ldap\" for initgroups"},
    {"WhenTheAccountsComeFromTheServiceManagerToo", WithNameService("passwd: files systemd\ngroup: files systemd\n"),
     InAFolderOfTheHoldersGroup, "names \"files systemd\" for passwd"},
    {"WhenTheAccountsMayNameNetworkEntries", WithNameService("passwd: compat\ngroup: compat\n"),
     InAFolderOfTheHoldersGroup, "names \"compat\" for passwd"},
    {"WhenTheNameServiceNamesNoSourceForTheGroups", WithNameService("passwd: files\n"), InAFolderOfTheHoldersGroup,
     "names no source for group"},
    {"WhenTheNameServiceNamesLocalFilesWithActionsAndComments",
     WithNameService("# local files only\npasswd:\tfiles [NOTFOUND=return]\n  # no other\n"
                     "group: files\nhosts: files dns\n"),
     InAFolderOfTheHoldersGroup, nullptr},
    // A '#' after the name is no comment: the C library tries a module "#", then "ldap".
    {"WhenWhatLooksLikeACommentNamesADirectory", WithNameService("passwd: files # ldap\ngroup: files\n"),
     InAFolderOfTheHoldersGroup, "names \"files # ldap\" for passwd"},
    // A line needs no colon, and the C library takes the last line of a database.
    {"WhenALaterLineWithoutAColonNamesADirectory", WithNameService("passwd: files\ngroup: files\npasswd ldap\n"),
     InAFolderOfTheHoldersGroup, "names \"ldap\" for passwd"},
};

void PrintTo(const GroupPlanting& planting, std::ostream* out) { *out << planting.name; }

// Runs argv in a child process of its own mount namespace, in which the account databases (and the name
// service's choice of them) are the files in accounts, after prepare (what else the test mounts there)
// has run there. Nothing, and why in skipped, when the child cannot have them.
std::optional<testing_support::ProgramRun> RunSeeingAccounts(const fs::path& accounts,
                                                             const std::vector<std::string>& argv, std::string& skipped,
                                                             const std::function<std::string()>& prepare = {}) {
  const auto seeAccounts = [&]() -> std::string {
    for (const char* file : {"passwd", "group", "nsswitch.conf"}) {
      const std::string target = std::string("/etc/") + file;
      if (mount((accounts / file).c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        return target + " could not be replaced: " + std::strerror(errno);
      }
    }
    return prepare ? prepare() : std::string();
  };
  return testing_support::RunInOwnMountNamespace(argv, seeAccounts, skipped);
}

// The loader's outcome for each step (kw-test-module-loader's "load:PATH" or "bind:FILE:TARGET"), in one
// process that sees the accounts.
std::optional<std::vector<Loaded>> LoadSeeingAccounts(const fs::path& accounts, const std::vector<std::string>& steps,
                                                      std::string& skipped) {
  std::vector<std::string> argv{KW_TEST_MODULE_LOADER};
  argv.insert(argv.end(), steps.begin(), steps.end());
  const std::optional<testing_support::ProgramRun> ran = RunSeeingAccounts(accounts, argv, skipped);
  if (!ran) return std::nullopt;
  if (ran->status != 0) {
    throw std::runtime_error("the loader ended with " + std::to_string(ran->status) + ": " + ran->output);
  }
  std::vector<Loaded> loaded;
  std::istringstream lines(ran->output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("L")) loaded.push_back({std::stoi(line.substr(1)), ""});
    else loaded.push_back({std::nullopt, line.substr(1)});
  }
  return loaded;
}

const char* const kOnlyRoot = "only root can give a file to any group and have account databases of its own";

class GroupWritableModuleTest : public ::testing::TestWithParam<GroupPlanting> {};

TEST_P(GroupWritableModuleTest, LoadsWhatOnlyTheHoldersOwnPrivateGroupMayWriteBesidesItsOwner) {
  const GroupPlanting& planting = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << kOnlyRoot;
  const testing_support::TempDir base;
  const fs::path path = planting.plant(base.path());

  std::string skipped;
  const fs::path accounts = PlantAccounts(base.path(), planting.accounts);
  const auto loaded = LoadSeeingAccounts(accounts, {"load:" + path.string()}, skipped);
  if (!loaded) GTEST_SKIP() << skipped;
  ASSERT_EQ(loaded->size(), 1u);
  ExpectLoadedAsPlanted(loaded->front(), planting.refusal);
  if (planting.refusal != nullptr) ExpectLoadedAsPlanted(loaded->front(), kOthersMayWrite);
}

INSTANTIATE_TEST_SUITE_P(GroupPlantings, GroupWritableModuleTest, ::testing::ValuesIn(kGroupPlantings),
                         [](const ::testing::TestParamInfo<GroupPlanting>& info) {
                           return std::string(info.param.name);
                         });

// The private group is learnt once a process, as the first place a group may write is met: a later
// module's check reads no database again, also when they have changed since.
TEST(PrivateGroupTest, IsLearntOnceAProcess) {
  if (geteuid() != 0) GTEST_SKIP() << kOnlyRoot;
  const testing_support::TempDir base;
  const fs::path first = InAFolderOfTheHoldersGroup(base / "first");
  const fs::path second = InAFolderOfTheHoldersGroup(base / "second");
  const fs::path shared = base / "shared-group";
  testing_support::WriteFile(shared, kPrivateGroupEntries + Group("kwshared", kHoldersGroup, "kwother"));

  std::string skipped;
  const auto loaded = LoadSeeingAccounts(PlantAccounts(base.path(), kPrivateGroups),
                                         {"load:" + first.string(), "bind:" + shared.string() + ":/etc/group",
                                          "load:" + second.string()},
                                         skipped);
  if (!loaded) GTEST_SKIP() << skipped;
  ASSERT_EQ(loaded->size(), 2u);
  ExpectLoadedAsPlanted((*loaded)[0], nullptr);
  ExpectLoadedAsPlanted((*loaded)[1], nullptr);
}

// kw-module-check says why it would refuse the download module in a folder of the holder's group (the
// same words as the loader's log) and what mends it.
struct CheckedGroup {
  const char* name;
  Accounts accounts;
  const char* why;
};

const CheckedGroup kCheckedGroups[] = {
    {"ASecondEntryOfTheGroupsNumberListsAnotherMember",
     {kHolder + kOther, kPrivateGroupEntries + Group("kwshared", kHoldersGroup, "kwother")},
     "its entry kwshared lists another member, kwother"},
    {"TheAccountsComeFromADirectoryToo", WithNameService("passwd: files ldap\ngroup: files\n"),
     "names \"files ldap\" for passwd"},
};

void PrintTo(const CheckedGroup& checked, std::ostream* out) { *out << checked.name; }

class ModuleCheckTest : public ::testing::TestWithParam<CheckedGroup> {};

TEST_P(ModuleCheckTest, SaysWhyTheHoldersGroupCannotBeTrustedAndWhatMendsIt) {
  const CheckedGroup& checked = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << kOnlyRoot;
  const testing_support::TempDir base;
  const fs::path folder = fs::path(KW_DOWNLOAD_MODULE).parent_path();
  // The download module's folder one that the holder's group may write.
  const fs::path spare = Folder(base / "spare", 0755);
  const auto cover = [&] { return testing_support::CoverFolderOf(KW_DOWNLOAD_MODULE, 0775, kHoldersGroup, spare); };

  std::string skipped;
  const fs::path accounts = PlantAccounts(base.path(), checked.accounts);
  const std::optional<testing_support::ProgramRun> ran =
      RunSeeingAccounts(accounts, {KW_MODULE_CHECK}, skipped, cover);
  if (!ran) GTEST_SKIP() << skipped;
  EXPECT_EQ(ran->status, 1) << ran->output;
  const std::string refusal = "the folder " + folder.string() +
                              " may be written by others than its owner: by its group (gid " +
                              std::to_string(kHoldersGroup) +
                              "), and the holder has no private group that can be trusted: ";
  EXPECT_NE(ran->output.find(refusal), std::string::npos) << ran->output;
  EXPECT_NE(ran->output.find(checked.why), std::string::npos) << ran->output;
  // A folder of the build: all that it holds is the build's, as the program's notice says too.
  EXPECT_NE(ran->output.find("\n  chmod -R go-w " + folder.string() + "\n"), std::string::npos) << ran->output;
}

INSTANTIATE_TEST_SUITE_P(CheckedGroups, ModuleCheckTest, ::testing::ValuesIn(kCheckedGroups),
                         [](const ::testing::TestParamInfo<CheckedGroup>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
