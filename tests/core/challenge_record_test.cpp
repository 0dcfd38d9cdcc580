// The challenge record file on its bytes: UTF-16LE through the text-mode translation, the first
// "RN= " line's value replaced and every other byte kept, and a file that cannot be read left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/challenge_record.h"
#include "platform/text_convert.h"
#include "tests/support/temp_dir.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// The bytes the file holds for a text.
std::string FileBytes(const std::wstring& text) { return ToTextModeBytes(WideToUtf16Le(text)); }

// Writes to a path inside an empty temporary folder, so the record file does not exist before the
// call.
TEST(ChallengeRecordTest, AFreshFileHoldsExactlyTheLineInUtf16WithTextModeLineFeed) {
  const TempDir dir;
  const std::string path = (dir / kChallengeRecordFileName).string();
  ASSERT_TRUE(RecordChallenge(path, L"QUJD"));
  // The expected 19 bytes are built as follows. The text "RN= QUJD" is 8 characters, or 16 bytes
  // in UTF-16LE. Its line feed adds the two bytes "\n\0", and text mode turns that "\n" into
  // "\r\n". So 16 + 3 = 19.
  EXPECT_EQ(ReadFile(path), std::string("R\0N\0=\0 \0Q\0U\0J\0D\0\r\n\0", 19));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "nothing left beside it";
}

TEST(ChallengeRecordTest, OnlyTheFirstRecordsValueChanges) {
  const struct {
    const char* name;
    std::wstring before;
    std::wstring after;
  } cases[] = {
      {"lines before and after kept", L"[Reset]\nA=1\nRN= OLD\nB=2\n", L"[Reset]\nA=1\nRN= NEW\nB=2\n"},
      {"an empty value replaced in place", L"RN= \nX=1\n", L"RN= NEW\nX=1\n"},
      {"the old value elsewhere untouched", L"X=OLD\nRN= OLD\nRN= OLD\n", L"X=OLD\nRN= NEW\nRN= OLD\n"},
      {"a last line without line feed", L"A=1\nRN= OLD", L"A=1\nRN= NEW"},
      {"no record yet", L"A=1", L"A=1\nRN= NEW\n"},
  };
  // Each case is checked twice. First on wide text through WithChallengeRecorded, then on a file
  // through RecordChallenge, compared as text-mode UTF-16 bytes. With no "RN= " line, the record
  // is appended as a new line with its own line feed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithChallengeRecorded(c.before, L"NEW"), c.after);
    // A fresh folder per case keeps one case's file from reaching the next.
    const TempDir dir;
    const std::string path = (dir / kChallengeRecordFileName).string();
    WriteFile(path, FileBytes(c.before));
    ASSERT_TRUE(RecordChallenge(path, L"NEW"));
    EXPECT_EQ(ReadFile(path), FileBytes(c.after));
  }
}

TEST(ChallengeRecordTest, AnOddLastByteIsDroppedWhenRead) {
  const TempDir dir;
  const std::string path = (dir / kChallengeRecordFileName).string();
  // The extra byte leaves an odd length, so it is not a whole UTF-16 unit. The rewritten file
  // holds only the replaced text.
  WriteFile(path, FileBytes(L"RN= OLD\n") + "\x41");
  ASSERT_TRUE(RecordChallenge(path, L"NEW"));
  EXPECT_EQ(ReadFile(path), FileBytes(L"RN= NEW\n"));
}

TEST(ChallengeRecordTest, ARecordThatCannotBeReadOrReplacedIsLeftAsItWas) {
  const TempDir dir;
  const std::filesystem::path path = dir / kChallengeRecordFileName;
  // A directory in the record's place makes reading fail. RecordChallenge returns false, and the
  // directory and its contents must stay untouched.
  std::filesystem::create_directory(path);
  WriteFile(path / "inside", "kept");
  EXPECT_FALSE(RecordChallenge(path.string(), L"NEW"));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(ReadFile(path / "inside"), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "nothing left beside it";
}

}  // namespace
