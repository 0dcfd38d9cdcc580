/*
 * Checks the log. FormatLogLine puts a month/day time stamp from the overridable clock before the
 * text, turns line feeds into CRLF, and indents continuation lines. WriteLog formats its arguments
 * and appends the line to a per-day file in a per-user folder under the temporary directory.
 * ScopedClockOverride fixes the time, so both stamps and file names are known in advance.
 */
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/log.h"
#include "platform/last_error.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_settings.h"

using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TestEnvironment;

namespace {

// 2026-02-13 23:59:59 local time.
std::time_t LocalInstant(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies, so the result is that wall-clock time
  // in the test's zone.
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

const std::string kStamp = "02/13 23:59:59 ";
// Fifteen blanks, the width of kStamp, so continuation lines line up under the message.
const std::string kIndent(15, ' ');

struct LineCase {
  const char* name;
  std::string format;
  std::string expected;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class FormatLogLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(FormatLogLineTest, TransformsLineEnds) {
  ScopedClockOverride clock([] { return LocalInstant(2026, 2, 13, 23, 59, 59); });
  // FormatLogLine does not expand the format: "%08X" stays as written.
  EXPECT_EQ(FormatLogLine(GetParam().format), kStamp + GetParam().expected);
}

// An existing CRLF is kept, not doubled. A trailing line feed ends the entry with no empty
// indented line, but a second line feed does make one. Each case ends in a single CRLF.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatLogLineTest,
    ::testing::Values(LineCase{"Empty", "", "\r\n"},
                      LineCase{"OneLine", "C_Login failed. rv= 0x%08X", "C_Login failed. rv= 0x%08X\r\n"},
                      LineCase{"TrailingLineFeed", "Successfully UnLoadPKCS11\n", "Successfully UnLoadPKCS11\r\n"},
                      LineCase{"KeepsExistingCrLf", "a\r\nb", "a\r\n" + kIndent + "b\r\n"},
                      LineCase{"TwoLines", "a\nb", "a\r\n" + kIndent + "b\r\n"},
                      LineCase{"TwoLineFeeds", "x\n\n", "x\r\n" + kIndent + "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteLogTest, AppendsEntriesToTheDayFileWithArgumentsUnchanged) {
  TestEnvironment env;
  ScopedClockOverride clock([] { return LocalInstant(2026, 2, 13, 10, 0, 0); });
  WriteLog("C_Login failed. rv= 0x%08X", 0xA0u);
  // A line feed inside an argument stays bare, with no CR or indent. Only the format's own line
  // feeds change.
  WriteLog("text: %s", "one\ntwo");

  const auto file = env.tmpDir() / ("zel-keyward-" + std::to_string(getuid())) / "ZEL_KW_v1-20260213.log";
  EXPECT_EQ(ReadFile(file),
            "02/13 10:00:00 C_Login failed. rv= 0x000000A0\r\n"
            "02/13 10:00:00 text: one\ntwo\r\n");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the owner's only, whatever the umask
}

TEST(WriteLogTest, MidnightStartsTheNextDayFile) {
  TestEnvironment env;
  std::time_t now = LocalInstant(2026, 2, 13, 23, 59, 59);
  ScopedClockOverride clock([&] { return now; });
  WriteLog("before");
  // The file name comes from the clock at each write, so one second later the entry lands in the
  // next day's file.
  now = LocalInstant(2026, 2, 14, 0, 0, 0);
  WriteLog("after");

  const auto folder = env.tmpDir() / ("zel-keyward-" + std::to_string(getuid()));
  EXPECT_EQ(ReadFile(folder / "ZEL_KW_v1-20260213.log"), "02/13 23:59:59 before\r\n");
  EXPECT_EQ(ReadFile(folder / "ZEL_KW_v1-20260214.log"), "02/14 00:00:00 after\r\n");
}

TEST(WriteLogTest, UnopenableLogGoesToStandardError) {
  TestEnvironment env;
  // TMPDIR points two levels into a folder that does not exist, so no log file can be opened
  // there.
  ScopedEnv tmp("TMPDIR", (env.dir() / "missing" / "deeper").string());
  ScopedClockOverride clock([] { return LocalInstant(2026, 2, 13, 23, 59, 59); });
  ::testing::internal::CaptureStderr();
  WriteLog("lost %d", 7);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: no log file" + kStamp + "lost 7\r\n");
}

TEST(WriteLogTest, KeepsTheCallersLastErrorAndErrno) {
  TestEnvironment env;
  SetLastError(0x80090016u);
  errno = EACCES;
  // Both values are set before the call and checked after it, so a caller that logs still reads
  // the error codes it had.
  WriteLog("anything");
  EXPECT_EQ(GetLastError(), 0x80090016u);
  EXPECT_EQ(errno, EACCES);
}

}  // namespace
