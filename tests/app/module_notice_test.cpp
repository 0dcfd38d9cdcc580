// The main window's start tells the holder once what is off when the program refuses a module of its own
// because another user could change it, and what mends it; the token is watched once the notice has gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/text_convert.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/planted_modules.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/modal_answerer.h"
#include "token/p11_session.h"
#include "ui/win_types.h"

namespace {

namespace fs = std::filesystem;
using gui_test::ModalAnswerer;
using gui_test::PumpUntil;
using testing_support::ModulePlace;
using testing_support::PlantModule;

TEST_F(MainWindowTest, TheStartTellsWhatIsOffAndWatchesTheTokenOnceTheNoticeHasGone) {
  world.env.SetProduct("InstallLanguageId", "1033");
  const testing_support::TempDir base;
  const fs::path own = PlantModule(base.path(), "own", ModulePlace::kOwn);
  const fs::path open = PlantModule(base.path(), "open", ModulePlace::kOpenToOthers);
  const std::string folder = fs::canonical(open.parent_path()).string();

  bool watchedUnderTheNotice = false;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    // Until the configuration has been read, the watch could not have started in any order.
    EXPECT_TRUE(PumpUntil([this] { return dlg->m_bWatcherWaitsForNotice || dlg->m_bSlotThreadStarted; }));
    watchedUnderTheNotice = dlg->m_bSlotThreadStarted;
    return IDOK;
  });
  ASSERT_EQ(P11LoadModule(), 1);
  dlg = std::make_unique<CKeywardDlg>();
  dlg->m_ownModules = {{ModuleUse::kWebPages, own.string()}, {ModuleUse::kDownloads, open.string()}};
  ASSERT_TRUE(dlg->Create(nullptr, true));
  ASSERT_TRUE(PumpUntil([this] { return dlg->m_bSlotThreadStarted; }));

  ASSERT_EQ(answerer.Seen().size(), 1u) << "told once";
  EXPECT_EQ(answerer.Seen()[0].title, L"ZEL Keyward");
  EXPECT_EQ(answerer.Seen()[0].text,
            Utf8ToWide("All downloads (the program's configuration, the update check and the updates) are off: " +
                       folder +
                       " may be changed by users other than you, so the program does not load its own modules from "
                       "there. Make sure that only you can write there, then start the program again: chmod -R go-w " +
                       folder));
  EXPECT_FALSE(watchedUnderTheNotice) << "the token was watched while the notice stood";
}

}  // namespace
