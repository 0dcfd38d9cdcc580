/*
 * Checks the updater's text rules with no network: how an own and a published version text
 * compare, which published texts pass the version-text check, how a file version is written, how
 * update addresses and the size text are built, and which configured base address is taken. Each
 * test feeds one free function a table of cases and names the failing case in its message. The
 * base-address test sets the built-in default through a TestEnvironment and later changes it, so
 * that the fallback itself is examined as well.
 */
#include "update/version_rules.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/test_settings.h"
#include "update/own_version.h"
#include "update/update_files.h"

namespace {

using namespace update;

TEST(VersionRulesTest, CompareVersions) {
  struct Case {
    const char* local;
    const char* remote;
    int expected;
  };
  const Case cases[] = {
      {"1.0.2.5", "1.0.2.7", kRemoteNewer},
      {"1.0.2.7", "1.0.2.7", kVersionsEqual},
      {"1.0.2.7", "1.0.2.5", kLocalNewer},
      {"1.0.2.9", "1.0.3", kRemoteNewer},  // missing parts are 0
      {"1.2", "1.2.0.0", kVersionsEqual},
      {"1.0", "1.0.0.1", kRemoteNewer},
      {"1.0.2.5", "1..0.3", kRemoteNewer},       // runs of dots are one separator
      {"1.0.2.5", ".1.0.2.5.", kVersionsEqual},  // leading and trailing dots are ignored
      {"1.0.2.5", "1.0.10.0", kRemoteNewer},     // numbers, not texts
      {"2.0", "10.0", kRemoteNewer},
      {"1.0.2.5", "1.0.2.7.1", kRemoteNotAVersion},  // five parts
      {"1.0.2.5", "1.0.2.7\r\n", kRemoteNotAVersion},
      {"1.0.2.5", "1.0.2.7\n", kRemoteNotAVersion},
      {"1.0.2.5", "1.0 .2", kRemoteNotAVersion},
      {"1.0.2.5", "1.0.2.a", kRemoteNotAVersion},
      {"1.0.2.5", "1.0.-2", kRemoteNotAVersion},
      {"1.0.2.5", "1.0.99999999999", kRemoteNotAVersion},  // no int holds it
      {"1.0.2.5", "", kRemoteNotAVersion},
      {"1.0.2.5", "...", kRemoteNotAVersion},
      {"", "1.0.2.7", kLocalNotAVersion},      // an unreadable own version never updates
      {"1.x", "nonsense", kLocalNotAVersion},  // the local text is examined first
      {"1.0.0.0.0", "1.0", kLocalNotAVersion},
  };
  for (const Case& c : cases) {
    // The message names both texts, since several cases share an expected outcome.
    EXPECT_EQ(CompareVersions(c.local, c.remote), c.expected) << '"' << c.local << "\" vs \"" << c.remote << '"';
  }
}

// The empty text counts as all digits; only ASCII 0 to 9 count, so a sign, a trailing space, a
// letter or a non-ASCII digit fails.
TEST(VersionRulesTest, IsAllDigits) {
  EXPECT_TRUE(IsAllDigits("0123456789"));
  EXPECT_TRUE(IsAllDigits(""));
  for (const char* text : {"1 ", "+1", "-1", "1a", "١"}) EXPECT_FALSE(IsAllDigits(text)) << text;
}

TEST(VersionRulesTest, PublishedTextCheck) {
  struct Case {
    const char* text;
    bool passes;
  };
  const Case cases[] = {
      {"1.0.2.7", true},  {"0.0.0.1", true},    // ".0." first at index 1
      {".0.5", false},    {".0.5.0.1", false},  // the first ".0." at index 0 decides
      {"1.2.3.4", false}, {"1.0.2.7\r\n", true}, {"10.0.1", true}, {"", false}, {"1.0", false},
  };
  // A failing case is named by its text.
  for (const Case& c : cases) EXPECT_EQ(PassesVersionTextCheck(c.text), c.passes) << c.text;
}

// When build and revision are both zero only major.minor is written, so {0, 3, 0, 0} is "0.3"
// while {1, 0, 0, 7} keeps all four parts. An all-zero version gives the empty text, which
// CompareVersions treats as no own version.
TEST(VersionRulesTest, FileVersionText) {
  EXPECT_EQ(FormatFileVersion({1, 0, 2, 5}), "1.0.2.5");
  EXPECT_EQ(FormatFileVersion({1, 0, 0, 7}), "1.0.0.7");
  EXPECT_EQ(FormatFileVersion({1, 0, 0, 0}), "1.0");  // compares as 1.0.0.0
  EXPECT_EQ(FormatFileVersion({0, 3, 0, 0}), "0.3");
  EXPECT_EQ(FormatFileVersion({0, 0, 0, 0}), "");
  // The largest value of each part is written in full, with no wrap.
  EXPECT_EQ(FormatFileVersion({65535, 65535, 65535, 65535}), "65535.65535.65535.65535");
}

// Ties the version read from the running build to the project version macro in four-part form, and
// the text form to the formatter's output of that same value.
TEST(VersionRulesTest, OwnVersionIsTheProjectVersion) {
  const FileVersion own = OwnFileVersion();
  EXPECT_EQ(std::to_string(own.major) + '.' + std::to_string(own.minor) + '.' + std::to_string(own.build) + '.' +
                std::to_string(own.revision),
            KW_PROJECT_VERSION);
  EXPECT_EQ(GetOwnVersionText(), FormatFileVersion(own));
}

// The two query addresses join the base with an extra slash, giving "//" after a base that already
// ends in one, while the updater's address does not; the expected texts pin that difference
// exactly.
TEST(UpdateFilesTest, AddressesAreBuiltAsTheServerExpects) {
  const std::string base = "https://download.example/download/tokenV1/";
  EXPECT_EQ(VersionFileUrl(base), "https://download.example/download/tokenV1//VerIns.ini");
  EXPECT_EQ(SizeQueryUrl(base), "https://download.example/download/tokenV1//zel_rar11_v1_mgr_update.exe");
  EXPECT_EQ(UpdaterUrl(base), "https://download.example/download/tokenV1/zel_rar11_v1_mgr_update.exe");
}

// Whole kilobytes rounded down, but an updater of a few bytes is not shown as nothing.
TEST(UpdateFilesTest, SizeText) {
  // The size is bytes divided by 1024, rounded down, except that 1 to 1023 bytes show as 1 and
  // zero shows 0; e.g. 1500000 / 1024 = 1464.8, shown as 1464. The text has two spaces before KB.
  const struct {
    std::uint64_t bytes;
    const wchar_t* shown;
  } cases[] = {
      {0, L"0  KB"},       {1, L"1  KB"},          {300, L"1  KB"},
      {1023, L"1  KB"},    {1024, L"1  KB"},       {2047, L"1  KB"},
      {2048, L"2  KB"},    {1500000, L"1464  KB"}, {5000000000ull, L"4882812  KB"},  // more than four bytes of length
  };
  // The last case, 5000000000 / 1024 = 4882812, needs a 64-bit byte count.
  for (const auto& c : cases) EXPECT_EQ(FormatUpdateSize(c.bytes), c.shown) << c.bytes;
}

TEST(UpdateFilesTest, OnlyHttpsBasesAreTaken) {
  testing_support::TestEnvironment environment;
  const std::string builtIn = "https://builtin.example/download/tokenV1/";
  environment.Set("DownloadBaseUrl", builtIn);
  struct Case {
    const wchar_t* configured;
    std::string expected;
  };
  const Case cases[] = {
      {L"https://config.example/u/", "https://config.example/u/"},
      {L"HTTPS://config.example/u/", "HTTPS://config.example/u/"},
      {L"", builtIn},
      {L"http://config.example/u/", builtIn},
      {L"file:///tmp/u/", builtIn},
      {L"https://", builtIn},
      {L" https://config.example/u/", builtIn},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseBaseUrl(c.configured), c.expected);

  // When the built-in base is not https itself, the fallback gives the empty text rather than that
  // address, while a valid configured base is still taken.
  environment.Set("DownloadBaseUrl", "http://builtin.example/download/tokenV1/");
  EXPECT_EQ(ChooseBaseUrl(L""), "");
  EXPECT_EQ(ChooseBaseUrl(L"https://config.example/u/"), "https://config.example/u/");
}

}  // namespace
