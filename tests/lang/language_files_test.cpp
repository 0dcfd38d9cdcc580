#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/lang_format.h"
#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "platform/text_convert.h"
#include "tests/support/build_values.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_settings.h"

using testing_support::TestEnvironment;

namespace {

// The folders of the program whose sources name language keys.
const char* const kProgramFolders[] = {"core", "platform", "token", "ws", "ui", "app", "pages", "update", "res"};

struct LanguageFile {
  std::wstring_view built;  // relative to the install directory ("Path")
  const char* source;       // relative to the source tree
};
const LanguageFile kLanguageFiles[] = {{kEnglishLanguageFile, "lang/dvmgr_EN.txt"},
                                       {kVietnameseLanguageFile, "lang/dvmgr_VN.txt"}};

std::string Name(std::wstring_view wide) { return WideToUtf8(wide); }

// The "key=text" lines of a language source, in file order. A blank right after "=" belongs to the
// key ("306= " is a key of its own), as the program looks such keys up with the blank.
std::vector<std::pair<std::wstring, std::wstring>> ReadSource(const char* relativePath) {
  std::ifstream file(std::filesystem::path(KW_SOURCE_DIR) / relativePath, std::ios::binary);
  EXPECT_TRUE(file) << relativePath;
  static const std::regex line_pattern(R"(^([0-9]+= ?)(.*)$)");
  std::vector<std::pair<std::wstring, std::wstring>> lines;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line.front() == '#') continue;
    std::smatch match;
    EXPECT_TRUE(std::regex_match(line, match, line_pattern)) << relativePath << ": " << line;
    if (!match.empty()) lines.emplace_back(Utf8ToWide(match.str(1)), Utf8ToWide(match.str(2)));
  }
  return lines;
}

std::set<std::wstring> KeysOf(const std::vector<std::pair<std::wstring, std::wstring>>& lines) {
  std::set<std::wstring> keys;
  for (const auto& [key, text] : lines) EXPECT_TRUE(keys.insert(key).second) << "twice: " << Name(key);
  return keys;
}

// Every language key that the program's sources name as a wide literal, such as L"241=" or L"306= ".
std::map<std::wstring, std::string> KeysNamedInTheProgram() {
  static const std::regex key_literal(R"re(L"([0-9]+= ?)")re");
  std::map<std::wstring, std::string> keys;  // key -> one file naming it
  for (const char* folder : kProgramFolders) {
    const std::filesystem::path root = std::filesystem::path(KW_SOURCE_DIR) / folder;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
      const std::string code = testing_support::ReadFile(entry.path());
      for (std::sregex_iterator it(code.begin(), code.end(), key_literal), end; it != end; ++it) {
        keys.emplace(Utf8ToWide(it->str(1)), entry.path().lexically_relative(KW_SOURCE_DIR).string());
      }
    }
  }
  return keys;
}

bool IsFormatKey(std::wstring_view key) {
  for (const auto& entry : lang_format::kAll) {
    if (entry.key == key) return true;
  }
  return false;
}

TEST(LanguageFilesTest, EveryKeyTheProgramNamesHasATextInBothFiles) {
  TestEnvironment env;  // "Path" is the build tree
  const auto programKeys = KeysNamedInTheProgram();
  ASSERT_FALSE(programKeys.empty()) << "no key found under " << KW_SOURCE_DIR;
  for (const auto& file : kLanguageFiles) {
    const auto sourceKeys = KeysOf(ReadSource(file.source));
    LanguageText texts;
    for (const auto& [key, namedIn] : programKeys) {
      // Looked up exactly as written: "330=" must not be served by the line of "330= ".
      EXPECT_TRUE(sourceKeys.contains(key))
          << file.source << " lacks \"" << Name(key) << "\" named in " << namedIn;
      EXPECT_FALSE(texts.Lookup(file.built, key).empty()) << Name(file.built) << ": \"" << Name(key) << "\"";
    }
  }
}

TEST(LanguageFilesTest, BothFilesHoldTheSameKeys) {
  const auto english = KeysOf(ReadSource(kLanguageFiles[0].source));
  const auto vietnamese = KeysOf(ReadSource(kLanguageFiles[1].source));
  for (const auto& key : english) EXPECT_TRUE(vietnamese.contains(key)) << "only in English: " << Name(key);
  for (const auto& key : vietnamese) EXPECT_TRUE(english.contains(key)) << "only in Vietnamese: " << Name(key);
}

// Deciphering the built file and looking each key up gives back the source's text exactly, so the
// build's key, the cipher and the order of lines sharing a number all hold.
TEST(LanguageFilesTest, EveryLineRoundTripsThroughTheBuiltFile) {
  TestEnvironment env;
  for (const auto& file : kLanguageFiles) {
    LanguageText texts;
    for (const auto& [key, text] : ReadSource(file.source)) {
      EXPECT_FALSE(text.empty()) << file.source << ": \"" << Name(key) << "\"";
      EXPECT_EQ(texts.Lookup(file.built, key), text) << file.source << ": \"" << Name(key) << "\"";
    }
  }
}

// A format key defined but left out of the table would escape the check of the files below.
TEST(LanguageFilesTest, EveryFormatKeyDefinedIsInTheTable) {
  static const std::regex definition(R"re(LangFormatKey<[^>]*>\s+\w+\{L"([0-9]+= ?)"\})re");
  const auto headerPath = std::filesystem::path(KW_SOURCE_DIR) / "core/lang_format_keys.h";
  const std::string header = testing_support::ReadFile(headerPath);
  std::size_t defined = 0;
  for (std::sregex_iterator it(header.begin(), header.end(), definition), end; it != end; ++it, ++defined) {
    EXPECT_TRUE(IsFormatKey(Utf8ToWide(it->str(1)))) << it->str(1);
  }
  EXPECT_EQ(defined, lang_format::kAll.size());
}

TEST(LanguageFilesTest, FormatTextsFitTheirCallersArgumentsAndOtherTextsHoldNoConversion) {
  TestEnvironment env;
  for (const auto& file : kLanguageFiles) {
    LanguageText texts;
    for (const auto& entry : lang_format::kAll) {
      const std::wstring text = texts.Lookup(file.built, entry.key);
      EXPECT_FALSE(text.empty()) << Name(file.built) << ": \"" << Name(entry.key) << "\"";
      EXPECT_TRUE(LangFormatFits(text, entry.kinds)) << Name(file.built) << ": " << Name(entry.key) << Name(text);
    }
    // The program shows every other text as it stands, so a "%" there would reach the user as is.
    for (const auto& [key, text] : ReadSource(file.source)) {
      if (IsFormatKey(key)) continue;
      EXPECT_EQ(text.find(L'%'), std::wstring::npos) << file.source << ": " << Name(key) << Name(text);
    }
  }
}

// The process-wide text serves the installed language (English in the test settings; the process keeps
// the first language it loads, so every test here uses that one).
TEST(LanguageFilesTest, InstalledLanguageIsServedThroughGetLangText) {
  TestEnvironment env;
  ASSERT_EQ(GetLanguageFileName(ProductKeyPath()), kEnglishLanguageFile);
  for (const auto& [key, text] : ReadSource(kLanguageFiles[0].source)) EXPECT_EQ(LangText(key), text) << Name(key);
}

}  // namespace
