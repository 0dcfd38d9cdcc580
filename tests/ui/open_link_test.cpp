// A web address that cannot be opened leaves a log line that says why: no handler at all, or a handler
// that gave up (no browser, or the browser failed).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/gui_support/event_pump.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_log.h"
#include "tests/support/test_settings.h"
#include "ui/open_link.h"

namespace {

TEST(OpenLinkTest, AnAddressThatCannotBeOpenedIsLoggedWithTheReason) {
  const struct {
    const char* name;
    const char* handler;  // the desktop handler's script; nullptr: there is none
    bool started;
    std::string logged;  // empty: nothing about the link
  } cases[] = {
      {"no handler", nullptr, false, "could not be started (error 2, No such file or directory): https://a.test/1"},
      {"no browser", "exit 3", true, "ended with code 3, no program to open it with (no browser or mail program): https://a.test/2"},
      {"browser failed", "exit 4", true, "ended with code 4, the program to open it with failed: https://a.test/3"},
      {"opened", "exit 0", true, ""},
  };
  int index = 0;
  for (const auto& c : cases) {
    testing_support::TestEnvironment environment;
    testing_support::TempDir bin;
    // Only the folder of the fake handler is searched, so a handler of the machine never runs.
    testing_support::ScopedEnv path("PATH", bin.path().string());
    if (c.handler) {
      testing_support::WriteFile(bin / "xdg-open", std::string("#!/bin/sh\n") + c.handler + "\n");
      std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    }
    const std::string address = "https://a.test/" + std::to_string(++index);
    EXPECT_EQ(ui::OpenLink(std::wstring(address.begin(), address.end())), c.started) << c.name;
    if (c.logged.empty()) {
      gui_test::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
      EXPECT_EQ(testing_support::CountInLog("Link not opened"), 0) << c.name;
    } else {
      gui_test::PumpUntil([&c] { return testing_support::CountInLog(c.logged) > 0; }, std::chrono::milliseconds(5000));
      EXPECT_EQ(testing_support::CountInLog("Link not opened: xdg-open " + c.logged), 1)
          << c.name << "\n" << testing_support::TodayLogText();
    }
  }
}

}  // namespace
