#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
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
    {"InAGroupWritableFolder", [](const fs::path& base) { return Module(Folder(base / "group", 0775)); },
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
    {"AGroupWritableFile", [](const fs::path& base) { return Module(Folder(base / "own", 0755), 0664); },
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

  const OwnModuleSymbol loaded = LoadOwnModuleSymbol(path.string(), "KwPlantedModuleMark");

  if (planting.refusal == nullptr) {
    ASSERT_NE(loaded.address, nullptr) << loaded.error;
    EXPECT_EQ(reinterpret_cast<int (*)()>(loaded.address)(), kPlantedMark);
  } else {
    EXPECT_EQ(loaded.address, nullptr);
    EXPECT_NE(loaded.error.find(planting.refusal), std::string::npos) << loaded.error;
  }
}

INSTANTIATE_TEST_SUITE_P(Plantings, PlantedModuleTest, ::testing::ValuesIn(kPlantings),
                         [](const ::testing::TestParamInfo<Planting>& info) { return std::string(info.param.name); });

}  // namespace
