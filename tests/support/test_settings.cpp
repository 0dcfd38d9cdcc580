#include "tests/support/test_settings.h"

#include <gtest/gtest.h>

#include "platform/settings.h"
#include "tests/support/build_values.h"

#include <cstdlib>
#include <fstream>
#include <map>

namespace testing_support {
namespace {

using Sections = std::map<std::string, std::map<std::string, std::string>>;

void WriteSettings(const std::filesystem::path& file, const Sections& sections) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const auto& [section, values] : sections) {
    out << '[' << section << "]\n";
    for (const auto& [name, value] : values) out << name << '=' << value << '\n';
  }
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace

TestEnvironment::TestEnvironment()
    : m_settingsEnv("ZEL_KEYWARD_SETTINGS", (m_dir / "settings.ini").string()),
      m_tmpEnv("TMPDIR", (m_dir / "tmp").string()) {
  std::filesystem::create_directories(tmpDir());
  Sections sections;
  sections[kProductSection]["Path"] = KW_BUILD_DIR;
  // English, unless a run asks for another language (KW_TEST_LANGUAGE_ID=1066 for screenshots in Vietnamese).
  const char* language = std::getenv("KW_TEST_LANGUAGE_ID");
  sections[kProductSection]["InstallLanguageId"] = language && *language ? language : "1033";
  auto& installation = sections["Installation"];
  installation["Des3KeyHalf1"] = KW_DES3_KEY_HALF1;
  installation["Des3KeyHalf2"] = KW_DES3_KEY_HALF2;
  installation["ServiceAccountLabel"] = kTestAccountLabel;
  installation["ServiceSecret"] = kTestServiceSecret;
  WriteSettings(settingsPath(), sections);
}

// Later changes go through the program's own setter, as the program would make them, so that what it
// keeps from the settings follows. The setter writes the settings file in use: this world's.
void TestEnvironment::Set(const std::string& name, const std::string& value, const std::string& section) {
  EXPECT_EQ(settings::SettingsFilePath(), settingsPath()) << "another world's settings are in use";
  if (!settings::Write(section, name, value)) ADD_FAILURE() << "cannot write " << name << " to " << settingsPath();
}

void TestEnvironment::Remove(const std::string& name, const std::string& section) {
  EXPECT_EQ(settings::SettingsFilePath(), settingsPath()) << "another world's settings are in use";
  if (!settings::Remove(section, name)) ADD_FAILURE() << "cannot remove " << name << " from " << settingsPath();
}

void TestEnvironment::SetProduct(const std::string& name, const std::string& value) {
  Set(name, value, kProductSection);
}

}  // namespace testing_support
