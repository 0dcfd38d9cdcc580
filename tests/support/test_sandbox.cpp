// Linked into every test program (kw_add_test) and into the sandbox of the other tests' commands
// (sandboxed_command.cpp, kw_add_command_test). Before main runs, the program's temporary folder, home
// and XDG folders are pointed into a fresh folder of its own, removed when the program ends: no test
// reads or writes the user's private folder (daily log, temp.lng, downloads), settings or caches, and
// test programs running side by side never share a private folder.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct SandboxFolder {
  const char* variable;
  const char* name;
};

constexpr std::array<SandboxFolder, 5> kFolders = {{
    {"TMPDIR", "tmp"},
    {"HOME", "home"},
    {"XDG_CACHE_HOME", "cache"},
    {"XDG_CONFIG_HOME", "config"},
    {"XDG_DATA_HOME", "data"},
}};

class TestSandbox {
 public:
  TestSandbox() : m_owner(getpid()) {
    const char* base = std::getenv("TMPDIR");
    const std::filesystem::path baseFolder = base && *base ? base : "/tmp";
    std::error_code error;
    std::filesystem::create_directories(baseFolder, error);
    std::string pattern = (baseFolder / "kw-test-sandbox-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror(("test sandbox: cannot make " + pattern).c_str());
      std::abort();
    }
    m_root = pattern;
    for (const SandboxFolder& folder : kFolders) {
      const std::filesystem::path path = m_root / folder.name;
      std::filesystem::create_directory(path, error);
      setenv(folder.variable, path.c_str(), 1);
    }
    // Settings come from the test's own file or from none.
    unsetenv("ZEL_KEYWARD_SETTINGS");
  }

  ~TestSandbox() {
    if (getpid() != m_owner) return;  // a forked child leaves its parent's folder alone
    std::error_code error;
    std::filesystem::remove_all(m_root, error);
  }

  TestSandbox(const TestSandbox&) = delete;
  TestSandbox& operator=(const TestSandbox&) = delete;

 private:
  pid_t m_owner;
  std::filesystem::path m_root;
};

const TestSandbox g_sandbox;

}  // namespace
