/*
 * Checks process_start::Start by running a marker program (KW_MARKER_PROGRAM) that writes
 * marker.txt in its working folder. The file holds the folder, one line per argument, an inherited
 * line and a session line, then end. Each test waits for that last line and compares the whole
 * text, so the expected strings fix the marker's line order. The fixture gives each test a work
 * folder below the test environment's directory, and each test creates that folder itself before
 * calling Start.
 */
#include "platform/process_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/condition_wait.h"
#include "tests/support/test_settings.h"

namespace {

// The marker's text once the program has written its last line.
std::string AwaitMarker(const std::filesystem::path& marker) {
  // Waits until the file ends with the marker program's last line. When the limit passes, the
  // partial text comes back and the EXPECT_EQ that uses it fails with that text shown.
  return testing_support::AwaitFileEndingWith(marker, "end\n");
}

class ProcessStartTest : public ::testing::Test {
 protected:
  testing_support::TestEnvironment m_environment;
  // This member is initialized from m_environment, which is declared above it, so the order
  // matters: swapping the two would read the environment before it exists.
  const std::filesystem::path m_folder = m_environment.dir() / "work";
};

TEST_F(ProcessStartTest, StartsTheProgramWithItsArgumentsAsGiven) {
  std::filesystem::create_directory(m_folder);
  // A descriptor this process leaves open across exec must not reach the program.
  const int leaked = open(m_environment.settingsPath().c_str(), O_RDONLY);
  // One argument holds a blank, one a semicolon with a command, one a command substitution. Each
  // must arrive as a single unchanged argv entry, and the missing injected file shows that no
  // shell ran them.
  const auto started =
      process_start::Start(KW_MARKER_PROGRAM, {"plain", "a b; touch injected", "$(id)"}, m_folder.string());
  // The descriptor is closed only after Start returns, so it stays open during the whole start it
  // must not leak into.
  close(leaked);
  ASSERT_TRUE(started) << started.error;
  // The expected folder is canonical(m_folder), which is how the marker program reports its
  // working folder.
  EXPECT_EQ(AwaitMarker(m_folder / "marker.txt"), "folder=" + std::filesystem::canonical(m_folder).string() +
                                                      "\narg=plain\narg=a b; touch injected\narg=$(id)\n"
                                                      "inherited=0\nsession=1\nend\n");
  EXPECT_FALSE(std::filesystem::exists(m_folder / "injected"));
}

TEST_F(ProcessStartTest, RelativePathNamesTheCallersFileNotOneBelowTheWorkingFolder) {
  std::filesystem::create_directories(m_folder / "bin");
  std::filesystem::create_directories(m_environment.dir() / "bin");
  // The real marker program sits at bin/program below the environment directory, which becomes the
  // current directory further down.
  std::filesystem::copy_file(KW_MARKER_PROGRAM, m_environment.dir() / "bin" / "program");
  // The same relative name below the working folder holds another program, which must not run.
  testing_support::WriteFile(m_folder / "bin" / "program", "#!/bin/sh\necho impostor > impostor.txt\n");
  // owner_all makes the impostor executable, so it would run if Start looked up the relative name
  // from the working folder.
  std::filesystem::permissions(m_folder / "bin" / "program", std::filesystem::perms::owner_all);

  const std::filesystem::path previous = std::filesystem::current_path();
  // With the environment directory current, bin/program relative to the caller names the copied
  // marker program. m_folder/bin/program is what a lookup after changing into the work folder
  // would find.
  std::filesystem::current_path(m_environment.dir().path());
  const auto started = process_start::Start("bin/program", {"relative"}, m_folder.string());
  // The previous directory is restored before any ASSERT can return early and leave it changed.
  std::filesystem::current_path(previous);

  ASSERT_TRUE(started) << started.error;
  EXPECT_EQ(AwaitMarker(m_folder / "marker.txt"), "folder=" + std::filesystem::canonical(m_folder).string() +
                                                      "\narg=relative\ninherited=0\nsession=1\nend\n");
  EXPECT_FALSE(std::filesystem::exists(m_folder / "impostor.txt"));
}

TEST_F(ProcessStartTest, ReportsWhatKeptItFromStarting) {
  std::filesystem::create_directory(m_folder);
  // A missing program and a missing working folder both report ENOENT in error, so these checks
  // look only at the code, not at which step failed.
  const auto missingProgram = process_start::Start((m_folder / "none").string(), {}, m_folder.string());
  EXPECT_FALSE(missingProgram);
  EXPECT_EQ(missingProgram.error, ENOENT);
  const auto missingFolder = process_start::Start(KW_MARKER_PROGRAM, {}, (m_folder / "none").string());
  EXPECT_FALSE(missingFolder);
  EXPECT_EQ(missingFolder.error, ENOENT);

  testing_support::WriteFile(m_folder / "data", "not a program");
  // The file is readable and writable by its owner but has no execute bit, so Start must fail with
  // EACCES rather than try to run the text.
  std::filesystem::permissions(m_folder / "data",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const auto notExecutable = process_start::Start((m_folder / "data").string(), {}, m_folder.string());
  EXPECT_FALSE(notExecutable);
  EXPECT_EQ(notExecutable.error, EACCES);
}

}  // namespace
