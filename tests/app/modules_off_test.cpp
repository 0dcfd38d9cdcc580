// What the main window finds of the program's own modules and tells the holder: which ones another user
// could change, what is off without them and what mends it.
#include "app/modules_off.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/app/planted_modules.h"
#include "tests/support/test_settings.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ModulePlace;
using testing_support::PlantModule;

// Flattens a refused module into its use, its folder as a string and whether the holder owns it,
// so whole lists compare with == and a failing compare prints readably through PrintTo.
struct Found {
  ModuleUse use;
  std::string place;
  bool holderOwnsIt;
  bool operator==(const Found&) const = default;
  // Prints "downloads" for every use other than web pages, which covers the two uses these tests
  // plant.
  friend void PrintTo(const Found& found, std::ostream* out) {
    *out << (found.use == ModuleUse::kWebPages ? "web pages" : "downloads") << " at " << found.place
         << (found.holderOwnsIt ? " (the holder's)" : " (another's)");
  }
};

// Keeps the order of the refused list, one entry per refused module, so the expected vectors below
// also check that order.
std::vector<Found> FoundOf(const std::vector<RefusedModule>& refused) {
  std::vector<Found> found;
  for (const RefusedModule& module : refused) {
    found.push_back({module.use, module.place.path.string(), module.place.holderOwnsIt});
  }
  return found;
}

// Each module is planted in its own subfolder of one temporary base. The expected place is the
// canonical parent folder, not the module file, so links in the temporary path do not spoil the
// compare.
TEST(ModulesOffTest, TheRefusedModulesAreThoseAnotherUserCouldChange) {
  const testing_support::TempDir base;
  const fs::path own = PlantModule(base.path(), "own", ModulePlace::kOwn);
  const fs::path open = PlantModule(base.path(), "open", ModulePlace::kOpenToOthers);
  const fs::path missing = base / "missing" / "module.so";
  const std::string openFolder = fs::canonical(open.parent_path()).string();

  // The module in the holder's own folder passes, and a path that does not exist is passed over
  // rather than refused.
  EXPECT_EQ(FoundOf(RefusedModules({{ModuleUse::kWebPages, own.string()}, {ModuleUse::kDownloads, missing.string()}})),
            std::vector<Found>{})
      << "a missing module is no module another user could change";
  // Only the module in the open folder is refused, and the holder still owns that folder.
  EXPECT_EQ(FoundOf(RefusedModules({{ModuleUse::kWebPages, own.string()}, {ModuleUse::kDownloads, open.string()}})),
            (std::vector<Found>{{ModuleUse::kDownloads, openFolder, true}}));
  // The same open module under both uses gives two entries with the same folder; they are not
  // merged.
  EXPECT_EQ(FoundOf(RefusedModules({{ModuleUse::kWebPages, open.string()}, {ModuleUse::kDownloads, open.string()}})),
            (std::vector<Found>{{ModuleUse::kWebPages, openFolder, true}, {ModuleUse::kDownloads, openFolder, true}}));
  // Planting a folder owned by another user needs root, so without it the test stops here, after
  // the three checks above.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  const fs::path theirs = PlantModule(base.path(), "theirs", ModulePlace::kAnotherUsers);
  // A folder of another user is refused and marked as not the holder's, which is the case the
  // notice answers with moving the checkout.
  EXPECT_EQ(FoundOf(RefusedModules({{ModuleUse::kWebPages, theirs.string()}, {ModuleUse::kDownloads, own.string()}})),
            (std::vector<Found>{{ModuleUse::kWebPages, fs::canonical(theirs.parent_path()).string(), false}}));
}

// One row of the notice test: the language set before the call, the refused modules given, the
// exact wide text expected, and the build folders, which default to a checkout and its build
// folder.
struct Notice {
  const char* name;
  const char* language;  // InstallLanguageId
  std::vector<RefusedModule> refused;
  std::wstring text;
  // These decide which chmod gets -R: a refused place among them is changed recursively, and a
  // place above them is changed by itself without -R.
  std::vector<fs::path> buildFolders = {"/home/an/keyward", "/home/an/keyward/build"};
};

// Places the rows share; the second member says whether the holder owns the place.
const ExposedPlace kHolders{"/home/an/keyward", true};
const ExposedPlace kHoldersBuild{"/home/an/keyward/build", true};
const ExposedPlace kAboveTheCheckout{"/home/an", true};
const ExposedPlace kAnothers{"/srv/shared", false};

// Pieces that Text joins; the rows in the second language spell their whole text out.
constexpr const wchar_t* kDownloadsOff =
    L"All downloads (the program's configuration, the update check and the updates) are off: ";
constexpr const wchar_t* kBothOff =
    L"The web page under About and all downloads (the program's configuration, the update check and the updates) "
    L"are off: ";
constexpr const wchar_t* kWhy =
    L" may be changed by users other than you, so the program does not load its own modules from there. ";
constexpr const wchar_t* kMendByMode = L"Make sure that only you can write there, then start the program again: ";
constexpr const wchar_t* kMoveTheCheckout =
    L"You cannot change that yourself: move the checkout the program was built from into a folder of your own, and "
    L"start the program from there.";

// Joins what is off, the places, why, the mend and the command, in that order. The command stays
// empty for the move-the-checkout mend, which offers none. Example: kDownloadsOff,
// "/home/an/keyward", kMendByMode and "chmod -R go-w /home/an/keyward" give the downloads text
// ending in that command.
std::wstring Text(const wchar_t* off, const wchar_t* places, const wchar_t* mend, const wchar_t* command = L"") {
  return std::wstring(off) + places + kWhy + mend + command;
}

// Places are listed in the order of the refused list and joined with ", ". Recursive places share
// one chmod, while a place above the checkout gets a separate chmod after &&. A path with a blank
// is quoted in the command. One place of another user turns the whole mend into moving the
// checkout.
const Notice kNotices[] = {
    {"TheWebPageOffInAPlaceOfTheHolders", "1033", {{ModuleUse::kWebPages, kHolders}},
     L"The web page under About is off: /home/an/keyward may be changed by users other than you, so the program "
     L"does not load its own modules from there. Make sure that only you can write there, then start the program "
     L"again: chmod -R go-w /home/an/keyward"},
    {"TheDownloadsOffInAPlaceOfTheHolders", "1033", {{ModuleUse::kDownloads, kHolders}},
     Text(kDownloadsOff, L"/home/an/keyward", kMendByMode, L"chmod -R go-w /home/an/keyward")},
    {"BothOffInOnePlaceOfTheHolders", "1033", {{ModuleUse::kWebPages, kHolders}, {ModuleUse::kDownloads, kHolders}},
     Text(kBothOff, L"/home/an/keyward", kMendByMode, L"chmod -R go-w /home/an/keyward")},
    {"BothOffInTwoPlacesOfTheHolders", "1033",
     {{ModuleUse::kWebPages, kHoldersBuild}, {ModuleUse::kDownloads, kHolders}},
     Text(kBothOff, L"/home/an/keyward/build, /home/an/keyward", kMendByMode,
          L"chmod -R go-w /home/an/keyward/build /home/an/keyward")},
    // Above the checkout lie folders that are not the build's: what they hold is left as it is.
    {"TheDownloadsOffInAFolderOfTheHoldersAboveTheCheckout", "1033", {{ModuleUse::kDownloads, kAboveTheCheckout}},
     Text(kDownloadsOff, L"/home/an", kMendByMode, L"chmod go-w /home/an")},
    {"BothOffOneAboveTheCheckout", "1033",
     {{ModuleUse::kWebPages, kAboveTheCheckout}, {ModuleUse::kDownloads, kHoldersBuild}},
     Text(kBothOff, L"/home/an, /home/an/keyward/build", kMendByMode,
          L"chmod -R go-w /home/an/keyward/build && chmod go-w /home/an")},
    {"TheDownloadsOffInACheckoutWithABlankInItsPath", "1033",
     {{ModuleUse::kDownloads, {"/home/an/my keyward", true}}},
     Text(kDownloadsOff, L"/home/an/my keyward", kMendByMode, L"chmod -R go-w '/home/an/my keyward'"),
     {"/home/an/my keyward", "/home/an/my keyward/build"}},
    {"TheDownloadsOffInAPlaceOfAnotherUsers", "1033", {{ModuleUse::kDownloads, kAnothers}},
     Text(kDownloadsOff, L"/srv/shared", kMoveTheCheckout)},
    {"BothOffOneOfThemInAPlaceOfAnotherUsers", "1033",
     {{ModuleUse::kWebPages, kHolders}, {ModuleUse::kDownloads, kAnothers}},
     Text(kBothOff, L"/home/an/keyward, /srv/shared", kMoveTheCheckout)},
    {"TheWebPageOffInAPlaceOfTheHoldersInVietnamese", "1066", {{ModuleUse::kWebPages, kHolders}},
     L"Trang web trong mục Giới thiệu đã bị tắt: /home/an/keyward có thể bị người dùng khác thay đổi, nên chương "
     L"trình không nạp các mô-đun của mình từ đó. Hãy đảm bảo chỉ mình bạn có quyền ghi vào đó, rồi khởi động lại "
     L"chương trình: chmod -R go-w /home/an/keyward"},
    {"BothOffInAPlaceOfAnotherUsersInVietnamese", "1066",
     {{ModuleUse::kWebPages, kAnothers}, {ModuleUse::kDownloads, kAnothers}},
     L"Trang web trong mục Giới thiệu và mọi thao tác tải về (cấu hình của chương trình, kiểm tra cập nhật và bản "
     L"cập nhật) đã bị tắt: /srv/shared có thể bị người dùng khác thay đổi, nên chương trình không nạp các mô-đun của "
     L"mình từ đó. Bạn không thể tự thay đổi chỗ đó: hãy chuyển bản sao mã nguồn (checkout) dùng để biên dịch chương "
     L"trình vào một thư mục của riêng bạn, rồi khởi động chương trình từ đó."},
};

// Names a row by its name only, so a failure does not dump the whole expected text.
void PrintTo(const Notice& notice, std::ostream* out) { *out << notice.name; }

class ModulesOffNoticeTest : public ::testing::TestWithParam<Notice> {};

TEST_P(ModulesOffNoticeTest, NamesWhatIsOffWhereAndTheMendThatFits) {
  const Notice& notice = GetParam();
  testing_support::TestEnvironment environment;
  environment.SetProduct("InstallLanguageId", notice.language);
  // The text must match exactly, including the separators between places and the quoting in the
  // command.
  EXPECT_EQ(ModulesOffNotice(notice.refused, notice.buildFolders), notice.text);
}

// Each row's name becomes its test's suffix, so the names must be unique and valid as test names.
INSTANTIATE_TEST_SUITE_P(Notices, ModulesOffNoticeTest, ::testing::ValuesIn(kNotices),
                         [](const ::testing::TestParamInfo<Notice>& info) { return std::string(info.param.name); });

}  // namespace
