// The main window tells the holder once why the web panel and the downloads are off when a module of
// the program is refused because another user could change it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>

#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "platform/own_module.h"
#include "tests/app/main_window_fixture.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/support/temp_dir.h"
#include "ui/ui_bridge.h"
#include "ui/win_types.h"

namespace {

namespace fs = std::filesystem;
using gui_test::ModalAnswerer;
using gui_test::PumpUntil;

// A module file in a folder of its own that others may write; the folder is what the loader names.
fs::path PlantInAFolderOthersMayWrite(const fs::path& base, const char* folder) {
  const fs::path open = base / folder;
  fs::create_directory(open);
  fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_all);
  testing_support::WriteFile(open / "module.so", "not looked at: the folder is refused first");
  return open / "module.so";
}

// As the configuration worker asks for the download module: on a thread of its own.
void LoadOnAWorker(const fs::path& module) {
  std::thread([&module] { LoadOwnModuleSymbol(module.string(), "KwMakeWebView"); }).join();
}

TEST_F(MainWindowTest, AModuleOthersCouldChangeIsToldToTheHolderOnceWithThePlace) {
  Open();
  const testing_support::TempDir base;
  const fs::path first = PlantInAFolderOthersMayWrite(base.path(), "open");
  const fs::path second = PlantInAFolderOthersMayWrite(base.path(), "also-open");

  ModalAnswerer answerer;
  answerer.Answer(IDOK);
  LoadOnAWorker(first);
  ASSERT_TRUE(PumpUntil([&answerer] { return answerer.Pending() == 0 && !answerer.Seen().empty(); }))
      << "the holder was not told";
  ASSERT_EQ(answerer.Seen().size(), 1u);
  EXPECT_EQ(answerer.Seen()[0].title, LangText(L"90="));
  EXPECT_EQ(answerer.Seen()[0].text,
            LangFormat(lang_format::kModulesUntrusted, fs::canonical(first.parent_path()).string()));

  // The other module refused too (the web view's after the downloads'): nothing more is shown. The
  // notice goes to the UI thread before the mark posted after it.
  LoadOnAWorker(second);
  bool marked = false;
  ui::RunOnUi([&marked] { marked = true; });
  ASSERT_TRUE(PumpUntil([&marked] { return marked; }));
  EXPECT_EQ(answerer.Seen().size(), 1u) << "told again";
}

}  // namespace
