/*
 * Checks how the language file is chosen from the install language setting and cached, and how
 * captions are looked up. Language files are UTF-16 text, enciphered with the shared triple-DES
 * key and base64-encoded. MakeLanguageFile builds such files. LanguageTextTest installs them in
 * the lang folder under the Path setting, where Lookup finds them. Lookups match keys at line
 * starts, load a file once it appears, and leave no deciphered copy behind.
 */
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/des3.h"
#include "core/lang_text.h"
#include "platform/text_convert.h"
#include "tests/support/build_values.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_settings.h"

using testing_support::TestEnvironment;

namespace {

// A language file of the given UTF-16 text, enciphered with the test key as the build does it.
std::string MakeLanguageFile(const std::wstring& text) {
  std::string plain = WideToUtf16Le(text);
  // Pads with NULs to a multiple of the 8-byte block. The outer % 8 leaves a whole length
  // unpadded, so 10 bytes get 6 and 16 bytes get none.
  plain.append((8 - plain.size() % 8) % 8, '\0');
  Des3Schedule schedule;
  EXPECT_TRUE(Des3SetSharedKey(schedule));
  EXPECT_TRUE(Des3EcbCryptBuffer(schedule, plain, kDes3Encrypt));
  return Base64EncodeStd(plain);
}

TEST(LanguageFileNameTest, OnlyExactly1033SelectsEnglish) {
  TestEnvironment env;
  const struct {
    const char* id;
    std::wstring_view file;
  } cases[] = {{"1033", kEnglishLanguageFile}, {"1033 ", kVietnameseLanguageFile},
               {"1066", kVietnameseLanguageFile}, {"", kVietnameseLanguageFile}};
  // The value is compared as it stands, without trimming. So "1033 " falls to Vietnamese like any
  // other text.
  for (const auto& c : cases) {
    env.SetProduct("InstallLanguageId", c.id);
    EXPECT_EQ(GetLanguageFileName(ProductKeyPath()), c.file) << c.id;
  }
  env.Remove("InstallLanguageId", testing_support::kProductSection);
  EXPECT_EQ(GetLanguageFileName(ProductKeyPath()), kVietnameseLanguageFile);
  // A key that does not exist also gives Vietnamese.
  EXPECT_EQ(GetLanguageFileName(L"SOFTWARE\\No such key"), kVietnameseLanguageFile);
}

// The choice of language is read once and again only after the settings change through the program's
// setter: the lookups of every tree item and caption do not read the settings file again.
TEST(InstalledLanguageTest, FollowsTheSetterAndIsNotReadAgainOtherwise) {
  TestEnvironment env;
  const struct {
    const char* id;
    std::wstring_view file;
  } throughTheSetter[] = {{"1033", kEnglishLanguageFile}, {"1066", kVietnameseLanguageFile},
                          {"1033", kEnglishLanguageFile}, {"1033 ", kVietnameseLanguageFile}};
  // The choice follows each env.SetProduct call, including switches back and forth, so the cache
  // is refreshed on that path.
  for (const auto& c : throughTheSetter) {
    env.SetProduct("InstallLanguageId", c.id);
    EXPECT_EQ(InstalledLanguageFileName(), c.file) << c.id;
    EXPECT_EQ(IsVietnameseLanguage(), c.file == kVietnameseLanguageFile) << c.id;
  }

  env.SetProduct("InstallLanguageId", "1033");
  ASSERT_FALSE(IsVietnameseLanguage());
  // This lookup loads the English caption before the settings file is changed underneath.
  const std::wstring caption = LangText(L"90=");
  ASSERT_FALSE(caption.empty());
  // Behind the program's back: another language, then no settings file at all.
  testing_support::WriteFile(env.settingsPath(),
                             std::string("[") + testing_support::kProductSection + "]\nInstallLanguageId=1066\n");
  EXPECT_FALSE(IsVietnameseLanguage()) << "the settings file was read again";
  std::filesystem::remove(env.settingsPath());
  EXPECT_FALSE(IsVietnameseLanguage()) << "the settings file was read again";
  EXPECT_EQ(LangText(L"90="), caption);

  // Removing the value through the environment helper refreshes the cache. No value means
  // Vietnamese.
  env.Remove("InstallLanguageId", testing_support::kProductSection);
  EXPECT_TRUE(IsVietnameseLanguage());
}

TEST(ReadHklmStringTest, MissingAndOverlongValuesAreEmpty) {
  TestEnvironment env;
  env.SetProduct("Short", "value with trailing blank ");
  env.SetProduct("Long", std::string(2049, 'x'));
  EXPECT_EQ(ReadHklmString(kProductKey, L"Short"), L"value with trailing blank ");
  // 2049 characters give empty text, not a shortened prefix.
  EXPECT_EQ(ReadHklmString(kProductKey, L"Long"), L"");
  EXPECT_EQ(ReadHklmString(kProductKey, L"Missing"), L"");
  EXPECT_FALSE(IsWow64());
}

TEST(ReadmeSampleTest, ProductKeyValuesReadBackExactly) {
  // Whoever copies the README's sample settings gets the install directory and language it shows.
  const std::string readme = testing_support::ReadFile(std::filesystem::path(KW_SOURCE_DIR) / "README.md");
  const std::size_t section = readme.find("## Configuration");
  ASSERT_NE(section, std::string::npos);
  const std::size_t start = readme.find("```ini\n", section);
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = readme.find("```", start + 7);
  ASSERT_NE(end, std::string::npos);

  const testing_support::TempDir dir;
  // start + 7 skips the seven characters of the opening ini fence line, with its line feed. What
  // is written is the block's body, up to the closing fence.
  testing_support::WriteFile(dir / "settings.ini", readme.substr(start + 7, end - start - 7));
  const testing_support::ScopedEnv settings("ZEL_KEYWARD_SETTINGS", (dir / "settings.ini").string());
  EXPECT_EQ(ReadHklmString(kProductKey, L"Path"), L"/opt/zel-keyward");
  EXPECT_EQ(ReadHklmString(kProductKey, L"InstallLanguageId"), L"1033");
  EXPECT_EQ(GetLanguageFileName(kProductKey), kEnglishLanguageFile);
}

class LanguageTextTest : public ::testing::Test {
 protected:
  // Lookups read from the lang folder under the Path setting, here the test's own folder.
  void SetUp() override { env.SetProduct("Path", env.dir().path().string()); }
  void Install(const std::wstring& text) {
    testing_support::WriteFile(env.dir() / "lang/dvmgr_EN.lng", MakeLanguageFile(text));
  }
  TestEnvironment env;
  LanguageText texts;
};

TEST_F(LanguageTextTest, MatchesKeysOnlyAtLineStarts) {
  // "90=" must not match inside "190=", and "0=" must not match inside either. The trailing blank
  // of "306= " is part of that key.
  Install(L"190=Other line\r\n90=Caption\r\n5=Tiếng Việt\r\n306= blank key\r\n7=last");
  const struct {
    std::wstring key;
    std::wstring value;
  } cases[] = {{L"90=", L"Caption"},  {L"190=", L"Other line"}, {L"5=", L"Tiếng Việt"},
               {L"306= ", L"blank key"}, {L"0=", L""},           {L"91=", L""}};
  for (const auto& c : cases) EXPECT_EQ(texts.Lookup(kEnglishLanguageFile, c.key), c.value) << WideToUtf8(c.key);
}

TEST_F(LanguageTextTest, LastLineRunsToTheEndIncludingPadCharacters) {
  Install(L"1=abc");  // 10 bytes, padded with three NUL characters
  // Nothing strips the pad, so the last value keeps the NUL characters added to reach 16 bytes.
  EXPECT_EQ(texts.Lookup(kEnglishLanguageFile, L"1="), std::wstring(L"abc") + std::wstring(3, L'\0'));
}

TEST_F(LanguageTextTest, FileThatAppearsLaterIsLoadedOnTheNextLookup) {
  // A failed lookup is not remembered, so the file written after it is read on the next call.
  EXPECT_EQ(texts.Lookup(kEnglishLanguageFile, L"90="), L"");
  Install(L"90=Caption\r\n");
  EXPECT_EQ(texts.Lookup(kEnglishLanguageFile, L"90="), L"Caption");
}

TEST_F(LanguageTextTest, TheDecipheredCopyIsGoneOnceRead) {
  // The deciphered copy sits in a per-user folder under the temporary directory. A stale copy must
  // not survive a lookup, and RemoveLanguageTextCopy deletes one on its own.
  const auto copy = env.tmpDir() / ("zel-keyward-" + std::to_string(getuid())) / "temp.lng";
  testing_support::WriteFile(copy, "left by an earlier run");
  Install(L"90=Caption\r\n");
  EXPECT_EQ(texts.Lookup(kEnglishLanguageFile, L"90="), L"Caption");
  EXPECT_FALSE(std::filesystem::exists(copy));

  testing_support::WriteFile(copy, "left by an earlier run");
  RemoveLanguageTextCopy();
  EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(LanguageTextTest, NoPathMeansTheCurrentDirectory) {
  env.Remove("Path", testing_support::kProductSection);
  Install(L"90=From cwd\r\n");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(env.dir().path());
  EXPECT_EQ(texts.Lookup(kEnglishLanguageFile, L"90="), L"From cwd");
  // EXPECT rather than ASSERT above lets this restore the working directory even on failure.
  std::filesystem::current_path(previous);
}

TEST(BuiltLanguageFilesTest, BothDecipherWithTheConfiguredKey) {
  TestEnvironment env;  // "Path" is the build tree
  for (std::wstring_view file : {kEnglishLanguageFile, kVietnameseLanguageFile}) {
    // A fresh LanguageText per file keeps one file's load apart from the other's.
    LanguageText texts;
    EXPECT_FALSE(texts.Lookup(file, L"90=").empty()) << WideToUtf8(file);
  }
  EXPECT_FALSE(LangText(L"90=").empty());
}

}  // namespace
