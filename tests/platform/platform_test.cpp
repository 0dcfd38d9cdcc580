#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_bytes.h"
#include "platform/install_settings.h"
#include "platform/last_error.h"
#include "platform/settings.h"
#include "platform/temp_folder.h"
#include "platform/text_convert.h"
#include "tests/support/bad_utf8_samples.h"
#include "tests/support/condition_wait.h"
#include "tests/support/temp_dir.h"

using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

TEST(TextConvertTest, Utf8RoundTripsAndRejectsBadInput) {
  const std::wstring samples[] = {L"", L"ASCII", L"Nguyễn Văn Ánh", L"\U0001F511 key"};
  for (const auto& s : samples) EXPECT_EQ(Utf8ToWide(WideToUtf8(s)), s);
  EXPECT_EQ(WideToUtf8(L"Việt"), "Vi\xe1\xbb\x87t");
  EXPECT_EQ(Utf8ToWide("\xc3"), L"");            // cut sequence
  EXPECT_EQ(Utf8ToWide("\xc0\xaf"), L"");        // overlong form
  EXPECT_EQ(Utf8ToWide("\xed\xa0\x80"), L"");    // surrogate
  EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "");
}

// Each sequence that is no UTF-8 is one U+FFFD and the text after it is kept; the strict reading still
// refuses the whole text.
TEST(TextConvertTest, Utf8ReadWithReplacementsKeepsTheTextAfterEachBadSequence) {
  for (const test_texts::BadBytes& c : test_texts::BadUtf8()) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Utf8ToWideReplacing(c.bytes) == c.read) << WideToUtf8(Utf8ToWideReplacing(c.bytes));
    EXPECT_EQ(Utf8ToWide(c.bytes), L"");
  }
  EXPECT_EQ(Utf8ToWideReplacing("Nguy\xE1\xBB\x85n \xF0\x9F\x94\x91"), L"Nguy\u1EC5n \U0001F511");
}

TEST(TextConvertTest, Utf16LeBothWays) {
  EXPECT_EQ(WideToUtf16Le(L"A\u1EC7"), std::string("A\0\xc7\x1e", 4));
  EXPECT_EQ(WideToUtf16Le(L"\U0001F511"), std::string("\x3d\xd8\x11\xdd", 4));
  EXPECT_EQ(Utf16LeToWide(std::string("\x3d\xd8\x11\xdd", 4)), L"\U0001F511");
  EXPECT_EQ(Utf16LeToWide(std::string("A\0B", 3)), L"A");  // odd trailing byte dropped
}

TEST(TextConvertTest, TextModeTranslationWorksOnBytes) {
  const struct {
    std::string inMemory;
    std::string inFile;
  } cases[] = {
      {"", ""},
      {std::string("R\0\n\0", 4), std::string("R\0\r\n\0", 5)},  // a UTF-16LE line feed
      {"\n\n", "\r\n\r\n"},
      {"\r", "\r"},  // a lone 0D stays
      {std::string("\0\n", 2), std::string("\0\r\n", 3)},  // U+0A00: its high byte is translated too
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToTextModeBytes(c.inMemory), c.inFile);
    EXPECT_EQ(FromTextModeBytes(c.inFile), c.inMemory);
  }
  EXPECT_EQ(FromTextModeBytes("\r\r\n"), "\r\n");  // a pair is turned once
}

TEST(ReadFileBytesTest, GivesTheBytesOrNothingWithoutThrowing) {
  const TempDir dir;
  WriteFile(dir / "data.bin", std::string("a\0b", 3));
  WriteFile(dir / "empty.bin", "");
  EXPECT_EQ(ReadFileBytes((dir / "data.bin").string()), std::string("a\0b", 3));
  EXPECT_EQ(ReadFileBytes((dir / "empty.bin").string()), std::string());
  EXPECT_EQ(ReadFileBytes((dir / "missing.bin").string()), std::nullopt);
  // A folder opens as a stream but cannot be read: a setting naming one must not end the program.
  EXPECT_EQ(ReadFileBytes(dir.path().string()), std::nullopt);
}

// The file at the path is the old one or the whole new one, never a part; nothing else is left beside.
unsigned ModeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

TEST(ReplaceFileWholeTest, PutsTheWholeFileInPlaceOrLeavesTheOldOne) {
  const TempDir dir;
  const std::string path = (dir / "document.pdf").string();
  WriteFile(dir / "document.pdf", "old");
  ASSERT_TRUE(ReplaceFileWhole(path, std::string("new\0bytes", 9)));
  EXPECT_EQ(ReadFileBytes(path), std::string("new\0bytes", 9));

  // A folder in the file's place is not replaced, and the new file goes again.
  std::filesystem::create_directory(dir / "folder.pdf");
  EXPECT_FALSE(ReplaceFileWhole((dir / "folder.pdf").string(), "x"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.pdf"));
  EXPECT_FALSE(ReplaceFileWhole((dir / "missing" / "a.pdf").string(), "x"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// A replaced file keeps its mode (a private document stays private); a new one gets the user's umask.
TEST(ReplaceFileWholeTest, KeepsTheReplacedFilesModeAndGivesANewOneTheUmask) {
  const TempDir dir;
  WriteFile(dir / "private.pdf", "old");
  std::filesystem::permissions(dir / "private.pdf", std::filesystem::perms(0600));
  ASSERT_TRUE(ReplaceFileWhole((dir / "private.pdf").string(), "new"));
  EXPECT_EQ(ModeOf(dir / "private.pdf"), 0600u);

  const mode_t previous = ::umask(027);
  const bool written = ReplaceFileWhole((dir / "fresh.pdf").string(), "new");
  ::umask(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(ModeOf(dir / "fresh.pdf"), 0640u);
}

// Saved through a symbolic link (relative, absolute, a chain of them, or one naming a file not made yet),
// the file the link names is replaced in its own folder, keeping its mode, and the link stays a link.
TEST(ReplaceFileWholeTest, ThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
  const TempDir dir;
  std::filesystem::create_directories(dir / "documents");
  std::filesystem::create_directories(dir / "desktop");
  WriteFile(dir / "documents" / "kept.pdf", "old");
  std::filesystem::permissions(dir / "documents" / "kept.pdf", std::filesystem::perms(0640));
  std::filesystem::create_symlink("../documents/kept.pdf", dir / "desktop" / "relative.pdf");
  std::filesystem::create_symlink(dir / "desktop" / "relative.pdf", dir / "desktop" / "chained.pdf");
  std::filesystem::create_symlink(dir / "documents" / "new.pdf", dir / "desktop" / "dangling.pdf");

  struct Case {
    const char* link;
    const char* file;
  };
  for (const Case& c : {Case{"relative.pdf", "kept.pdf"}, Case{"chained.pdf", "kept.pdf"}, Case{"dangling.pdf", "new.pdf"}}) {
    const std::filesystem::path link = dir / "desktop" / c.link;
    ASSERT_TRUE(ReplaceFileWhole(link.string(), std::string("saved through ") + c.link)) << c.link;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.link;
    EXPECT_EQ(ReadFileBytes((dir / "documents" / c.file).string()), std::string("saved through ") + c.link) << c.link;
  }
  EXPECT_EQ(ModeOf(dir / "documents" / "kept.pdf"), 0640u);
  // Nothing was left beside the links or the files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "desktop"), {}), 3);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "documents"), {}), 2);

  // A loop of links names no file: nothing is written.
  std::filesystem::create_symlink(dir / "desktop" / "loop-b.pdf", dir / "desktop" / "loop-a.pdf");
  std::filesystem::create_symlink(dir / "desktop" / "loop-a.pdf", dir / "desktop" / "loop-b.pdf");
  EXPECT_FALSE(ReplaceFileWhole((dir / "desktop" / "loop-a.pdf").string(), "x"));
  EXPECT_EQ(errno, ELOOP);

  // Another user's link (planted in a shared folder, say) is not followed.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link away";
  std::filesystem::create_symlink(dir / "documents" / "kept.pdf", dir / "desktop" / "planted.pdf");
  ASSERT_EQ(::lchown((dir / "desktop" / "planted.pdf").c_str(), 4321, 4321), 0);
  EXPECT_FALSE(ReplaceFileWhole((dir / "desktop" / "planted.pdf").string(), "x"));
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(ReadFileBytes((dir / "documents" / "kept.pdf").string()), "saved through chained.pdf");
}

// Only a file is replaced. Through the holder's own link or at the path itself, a fifo or a device node
// (a system device, when run as root) stays what it was and the save fails; a link to a file or to no
// file yet is saved through as before.
TEST(ReplaceFileWholeTest, AFifoOrADeviceNodeIsNeverReplaced) {
  const TempDir dir;
  std::filesystem::create_directories(dir / "documents");
  std::filesystem::create_directories(dir / "desktop");
  ASSERT_EQ(::mkfifo((dir / "documents" / "pipe").c_str(), 0600), 0);
  const bool hasDevice = ::mknod((dir / "documents" / "null").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
  WriteFile(dir / "documents" / "kept.pdf", "old");
  std::filesystem::create_symlink(dir / "documents" / "pipe", dir / "desktop" / "to-pipe.pdf");
  std::filesystem::create_symlink(dir / "documents" / "null", dir / "desktop" / "to-null.pdf");
  std::filesystem::create_symlink(dir / "documents" / "kept.pdf", dir / "desktop" / "to-file.pdf");
  std::filesystem::create_symlink(dir / "documents" / "new.pdf", dir / "desktop" / "to-nothing.pdf");

  struct Case {
    const char* name;
    std::filesystem::path saved;     // the path given
    std::filesystem::path named;     // what it names at the end of its links
    bool written;
    std::filesystem::file_type kept;  // what the named path is afterwards
  };
  using Type = std::filesystem::file_type;
  std::vector<Case> cases = {
      {"link to a fifo", dir / "desktop" / "to-pipe.pdf", dir / "documents" / "pipe", false, Type::fifo},
      {"a fifo itself", dir / "documents" / "pipe", dir / "documents" / "pipe", false, Type::fifo},
      {"link to a file", dir / "desktop" / "to-file.pdf", dir / "documents" / "kept.pdf", true, Type::regular},
      {"link to no file yet", dir / "desktop" / "to-nothing.pdf", dir / "documents" / "new.pdf", true, Type::regular},
  };
  if (hasDevice) {
    cases.push_back({"link to a device node", dir / "desktop" / "to-null.pdf", dir / "documents" / "null", false,
                     Type::character});
    cases.push_back({"a device node itself", dir / "documents" / "null", dir / "documents" / "null", false,
                     Type::character});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct stat before {};
    const bool existed = ::stat(c.named.c_str(), &before) == 0;
    errno = 0;
    EXPECT_EQ(ReplaceFileWhole(c.saved.string(), "document"), c.written);
    EXPECT_EQ(std::filesystem::symlink_status(c.named).type(), c.kept);
    if (c.written) {
      EXPECT_EQ(ReadFileBytes(c.named.string()), "document");
    } else {
      EXPECT_EQ(errno, EEXIST);
      // The very node that was there, not a new one of its kind.
      struct stat after {};
      ASSERT_TRUE(existed);
      ASSERT_EQ(::stat(c.named.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_rdev, before.st_rdev);
    }
  }
  // The links stay links, and nothing was left beside them or the nodes.
  for (const char* link : {"to-pipe.pdf", "to-null.pdf", "to-file.pdf", "to-nothing.pdf"}) {
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "desktop" / link)) << link;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "desktop"), {}), 4);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "documents"), {}), hasDevice ? 4 : 3);
}

// Over the user's file-size limit the write fails with EFBIG: the process lives on, the old file stays
// and nothing is left beside it. Run in a child, whose limit binds nothing else.
TEST(ReplaceFileWholeTest, AFileOverTheSizeLimitIsAWriteErrorAndLeavesNothing) {
  const TempDir dir;
  WriteFile(dir / "document.pdf", "old");
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const rlimit limit{.rlim_cur = 1024, .rlim_max = 1024};
    const bool limited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && TreatOversizedWritesAsErrors();
    const bool written = ReplaceFileWhole((dir / "document.pdf").string(), std::string(64 * 1024, 'x'));
    ::_exit(limited && !written && errno == EFBIG ? 0 : 1);
  }
  int status = 0;
  if (!testing_support::WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) != 0; })) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the writing child did not end";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "the writer died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with EFBIG";
  EXPECT_EQ(ReadFileBytes((dir / "document.pdf").string()), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(LastErrorTest, IsPerThread) {
  SetLastError(5);
  std::thread([] {
    EXPECT_EQ(GetLastError(), 0u);
    SetLastError(7);
  }).join();
  EXPECT_EQ(GetLastError(), 5u);
}

TEST(SettingsTest, ReadsValuesOfTheirOwnSection) {
  TempDir dir;
  WriteFile(dir / "s.ini",
            "; comment\r\n"
            "[SOFTWARE\\ZEL\\ZEL Keyward 1.0]\r\n"
            "Path=/opt/zel\r\n"
            "InstallLanguageId=1033 \r\n"
            "[Installation]\n"
            "  ModulePath = /lib/x.so\n"
            "ConnectTimeoutSeconds=15\n"
            "Bad=15s\n"
            "Equation=a=b\n");
  ScopedEnv env("ZEL_KEYWARD_SETTINGS", (dir / "s.ini").string());
  EXPECT_EQ(settings::Read("SOFTWARE\\ZEL\\ZEL Keyward 1.0", "Path"), "/opt/zel");
  EXPECT_EQ(settings::Read("SOFTWARE\\ZEL\\ZEL Keyward 1.0", "InstallLanguageId"), "1033 ");
  EXPECT_EQ(settings::Read("Installation", "Path"), std::nullopt);
  EXPECT_EQ(install::Get(install::kModulePath), " /lib/x.so");
  EXPECT_EQ(install::Get("Equation"), "a=b");
  EXPECT_EQ(install::GetNumber(install::kConnectTimeoutSeconds, 60), 15);
  EXPECT_EQ(install::GetNumber("Bad", 60), 60);
  EXPECT_EQ(install::GetNumber("Missing", 60), 60);
}

TEST(SettingsTest, MissingFileHasNoValues) {
  TempDir dir;
  ScopedEnv env("ZEL_KEYWARD_SETTINGS", (dir / "none.ini").string());
  EXPECT_EQ(settings::Read("Installation", "ModulePath"), std::nullopt);
}

TEST(SettingsTest, TheSetterChangesOneValueAndKeepsTheRest) {
  constexpr char kFile[] =
      "; comment\r\n"
      "[Product]\r\n"
      "Path=/opt/zel\r\n"
      "\r\n"
      "[Installation]\r\n"
      " Language = 1066\r\n"
      "Timeout=15\r\n"
      "Language=old\r\n";
  const struct {
    const char* what;
    const char* section;
    const char* name;
    std::optional<std::string> value;  // nothing: removed
    std::string file;
  } cases[] = {
      {"a value replaced in its place, its repeats dropped", "Installation", "Language", "1033",
       "; comment\r\n[Product]\r\nPath=/opt/zel\r\n\r\n[Installation]\r\nLanguage=1033\r\nTimeout=15\r\n"},
      {"a value new to its section at the section's end", "Product", "Id", "7",
       "; comment\r\n[Product]\r\nPath=/opt/zel\r\nId=7\r\n\r\n[Installation]\r\n Language = 1066\r\n"
       "Timeout=15\r\nLanguage=old\r\n"},
      {"a new section at the file's end", "Other", "Name", "a=b ",
       std::string(kFile) + "[Other]\r\nName=a=b \r\n"},
      {"a value removed with its repeats", "Installation", "Language", std::nullopt,
       "; comment\r\n[Product]\r\nPath=/opt/zel\r\n\r\n[Installation]\r\nTimeout=15\r\n"},
      {"a missing value removed", "Product", "Language", std::nullopt, kFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "s.ini", kFile);
    ScopedEnv env("ZEL_KEYWARD_SETTINGS", (dir / "s.ini").string());
    EXPECT_TRUE(c.value ? settings::Write(c.section, c.name, *c.value) : settings::Remove(c.section, c.name));
    EXPECT_EQ(ReadFileBytes((dir / "s.ini").string()), c.file);
    EXPECT_EQ(settings::Read(c.section, c.name), c.value);
  }
}

TEST(SettingsTest, TheSetterMakesANewFileForItsOwnerOnly) {
  TempDir dir;
  ScopedEnv env("ZEL_KEYWARD_SETTINGS", (dir / "new.ini").string());
  ASSERT_TRUE(settings::Write("Installation", "ModulePath", "/lib/x.so"));
  EXPECT_EQ(ReadFileBytes((dir / "new.ini").string()), "[Installation]\nModulePath=/lib/x.so\n");
  struct stat st {};
  ASSERT_EQ(stat((dir / "new.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A reader that keeps a value knows from the stamp when to read it again: after a write through the
// setter, or with another file named.
TEST(SettingsTest, TheStampChangesWithTheSettersWritesAndTheFileNamed) {
  TempDir dir;
  ScopedEnv env("ZEL_KEYWARD_SETTINGS", (dir / "s.ini").string());
  const settings::Stamp before = settings::CurrentStamp();
  WriteFile(dir / "s.ini", "[Installation]\nTimeout=15\n");
  EXPECT_EQ(settings::CurrentStamp(), before) << "a change behind the program's back";
  ASSERT_TRUE(settings::Write("Installation", "Timeout", "20"));
  const settings::Stamp written = settings::CurrentStamp();
  EXPECT_NE(written, before);
  ScopedEnv other("ZEL_KEYWARD_SETTINGS", (dir / "other.ini").string());
  EXPECT_NE(settings::CurrentStamp(), written);
}

std::string ExpectedFolder(const TempDir& dir) {
  return (dir.path() / ("zel-keyward-" + std::to_string(getuid()))).string() + "/";
}

TEST(PrivateTempPathTest, CreatesAPrivateFolder) {
  TempDir dir;
  ScopedEnv tmp("TMPDIR", dir.path().string());
  const std::string path = GetPrivateTempPath();
  ASSERT_EQ(path, ExpectedFolder(dir));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(GetPrivateTempPath(), path);  // an existing private folder is reused
}

TEST(PrivateTempPathTest, TightensAFolderOthersCouldRead) {
  TempDir dir;
  ScopedEnv tmp("TMPDIR", dir.path().string());
  const std::string folder = ExpectedFolder(dir);
  mkdir(folder.c_str(), 0777);
  chmod(folder.c_str(), 0777);
  ASSERT_EQ(GetPrivateTempPath(), folder);
  struct stat st {};
  stat(folder.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(PrivateTempPathTest, RefusesASymbolicLink) {
  TempDir dir;
  TempDir elsewhere;
  ScopedEnv tmp("TMPDIR", dir.path().string());
  std::string folder = ExpectedFolder(dir);
  folder.pop_back();
  ASSERT_EQ(symlink(elsewhere.path().c_str(), folder.c_str()), 0);
  EXPECT_EQ(GetPrivateTempPath(), "");
}

TEST(PrivateTempPathTest, RefusesAFolderOfAnotherUser) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to give the folder away";
  TempDir dir;
  ScopedEnv tmp("TMPDIR", dir.path().string());
  const std::string folder = ExpectedFolder(dir);
  mkdir(folder.c_str(), 0700);
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  EXPECT_EQ(GetPrivateTempPath(), "");
}

}  // namespace
