#pragma once

#include <memory>
#include <string>

#include "tests/support/temp_dir.h"

namespace testing_support {

// A private world for one test: its own temporary folder (TMPDIR) and its own settings file
// (ZEL_KEYWARD_SETTINGS), with the product key pointing "Path" at the build tree and the
// installation's shared key and service account set.
class TestEnvironment {
 public:
  TestEnvironment();

  // Sets or removes a value in a section ("[Installation]" by default) through the program's setter.
  void Set(const std::string& name, const std::string& value, const std::string& section = "Installation");
  void Remove(const std::string& name, const std::string& section = "Installation");
  void SetProduct(const std::string& name, const std::string& value);  // the product registry key

  const TempDir& dir() const { return m_dir; }
  std::filesystem::path settingsPath() const { return m_dir / "settings.ini"; }
  std::filesystem::path tmpDir() const { return m_dir / "tmp"; }

 private:
  TempDir m_dir;
  ScopedEnv m_settingsEnv;
  ScopedEnv m_tmpEnv;
};

inline constexpr char kProductSection[] = "SOFTWARE\\ZEL\\ZEL Keyward 1.0";
inline constexpr char kTestAccountLabel[] = "TESTACCOUNT1";  // 12 characters
inline constexpr char kTestServiceSecret[] = "TestSecret1";  // 11 characters

}  // namespace testing_support
