#include "tests/support/test_settings.h"

#include "tests/support/build_values.h"

#include <cstdlib>
#include <fstream>

namespace testing_support {

TestEnvironment::TestEnvironment()
    : m_settingsEnv("ZEL_KEYWARD_SETTINGS", (m_dir / "settings.ini").string()),
      m_tmpEnv("TMPDIR", (m_dir / "tmp").string()) {
  std::filesystem::create_directories(tmpDir());
  m_sections[kProductSection]["Path"] = KW_BUILD_DIR;
  // English, unless a run asks for another language (KW_TEST_LANGUAGE_ID=1066 for screenshots in Vietnamese).
  const char* language = std::getenv("KW_TEST_LANGUAGE_ID");
  m_sections[kProductSection]["InstallLanguageId"] = language && *language ? language : "1033";
  auto& installation = m_sections["Installation"];
  installation["Des3KeyHalf1"] = KW_DES3_KEY_HALF1;
  installation["Des3KeyHalf2"] = KW_DES3_KEY_HALF2;
  installation["ServiceAccountLabel"] = kTestAccountLabel;
  installation["ServiceSecret"] = kTestServiceSecret;
  Write();
}

void TestEnvironment::Set(const std::string& name, const std::string& value, const std::string& section) {
  m_sections[section][name] = value;
  Write();
}

void TestEnvironment::Remove(const std::string& name, const std::string& section) {
  m_sections[section].erase(name);
  Write();
}

void TestEnvironment::SetProduct(const std::string& name, const std::string& value) {
  Set(name, value, kProductSection);
}

void TestEnvironment::Write() const {
  std::ofstream file(settingsPath(), std::ios::binary | std::ios::trunc);
  for (const auto& [section, values] : m_sections) {
    file << '[' << section << "]\n";
    for (const auto& [name, value] : values) file << name << '=' << value << '\n';
  }
  std::filesystem::permissions(settingsPath(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace testing_support
