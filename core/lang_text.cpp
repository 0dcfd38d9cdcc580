/*
 * Picks one of two enciphered language files from the product's settings, deciphers it once into
 * the process-wide g_langFileText, and answers key lookups from that text. LangText goes through
 * InstalledLanguageFileName, which keeps the file choice under a mutex until the settings stamp
 * changes, then through GetLangText to LanguageText::Lookup. Lookup loads on first use behind a
 * double-checked flag. Once a load has succeeded, the file name passed to later lookups is no
 * longer used. Loading reads the file, base64-decodes and deciphers it, and reads it back as
 * UTF-16LE through an owner-only temporary copy.
 */
#include "core/lang_text.h"

#include <unistd.h>

#include <optional>

#include "core/base64.h"
#include "core/des3.h"
#include "platform/file_bytes.h"
#include "platform/settings.h"
#include "platform/temp_folder.h"
#include "platform/text_convert.h"

// The one instance every lookup shares. It holds the text of whichever file was loaded first.
LanguageText g_langFileText;

namespace {

constexpr std::size_t kMaxRegistryValueBytes = 2048;
constexpr char kLanguageTextCopy[] = "temp.lng";

}  // namespace

bool IsWow64() { return false; }

std::wstring ProductKeyPath() { return std::wstring(IsWow64() ? kProductKeyWow64 : kProductKey); }

std::wstring ReadHklmString(std::wstring_view keyPath, std::wstring_view valueName) {
  const auto value = settings::Read(WideToUtf8(keyPath), WideToUtf8(valueName));
  if (!value || value->size() > kMaxRegistryValueBytes) return {};
  return Utf8ToWide(*value);
}

std::wstring GetLanguageFileName(std::wstring_view keyPath) {
  // Only the exact text "1033" selects English. A missing value, an empty one, or "1033 " with a
  // trailing blank all select the Vietnamese file.
  return std::wstring(ReadHklmString(keyPath, L"InstallLanguageId") == L"1033" ? kEnglishLanguageFile
                                                                                : kVietnameseLanguageFile);
}

std::wstring_view InstalledLanguageFileName() {
  // Every text the user sees is looked up through here, on the UI thread and on workers: the settings
  // file is read again only after the settings have changed, not at every lookup.
  struct Choice {
    settings::Stamp stamp;
    std::wstring_view fileName;
  };
  static std::mutex mutex;
  static std::optional<Choice> kept;
  // The stamp is read before the lock is taken. A change after this read is picked up at the next
  // call.
  settings::Stamp stamp = settings::CurrentStamp();
  std::lock_guard lock(mutex);
  if (!kept || kept->stamp != stamp) {
    // The result is mapped back onto the constants so that the kept view points at static storage,
    // not at the temporary string GetLanguageFileName returns.
    const bool english = GetLanguageFileName(ProductKeyPath()) == kEnglishLanguageFile;
    kept = Choice{std::move(stamp), english ? kEnglishLanguageFile : kVietnameseLanguageFile};
  }
  // The view stays valid after the lock is released because it refers to one of the two constants.
  return kept->fileName;
}

bool IsVietnameseLanguage() { return InstalledLanguageFileName() == kVietnameseLanguageFile; }

bool LanguageText::Load(std::wstring_view languageFileName) {
  // Without a "Path" value, the file name is used as given, relative to the current working
  // directory.
  const std::wstring installDir = ReadHklmString(ProductKeyPath(), L"Path");
  const std::string path = WideToUtf8(installDir.empty() ? std::wstring(languageFileName)
                                                         : installDir + L"/" + std::wstring(languageFileName));
  const auto encoded = ReadFileBytes(path);
  if (!encoded) return false;

  std::string plain = Base64DecodeStd(*encoded);
  // Drops a trailing partial block, since the cipher works on whole 8-byte blocks: 1003 decoded
  // bytes become 1000.
  plain.resize(plain.size() / 8 * 8);
  Des3Schedule schedule;
  if (!Des3SetSharedKey(schedule) || !Des3EcbCryptBuffer(schedule, plain, 1)) return false;

  // The deciphered text goes through temp.lng in the private folder, as installed tools expect it there;
  // the copy is the owner's only and is gone once it has been read back.
  const std::string folder = GetPrivateTempPath();
  if (folder.empty()) return false;
  const std::string copyPath = folder + kLanguageTextCopy;
  // The copy is read back only when the write succeeded, but it is unlinked either way.
  const bool written = WriteOwnerOnlyFile(copyPath, plain);
  const auto copied = written ? ReadFileBytes(copyPath) : std::nullopt;
  ::unlink(copyPath.c_str());
  if (!copied) return false;
  // m_text is assigned only on success, so a failed load leaves it as it was.
  m_text = Utf16LeToWide(*copied);
  return true;
}

std::wstring LanguageText::Lookup(std::wstring_view languageFileName, std::wstring_view key) {
  // The acquire load pairs with the release store below, so a thread that sees true also sees the
  // m_text that Load wrote.
  if (!m_loaded.load(std::memory_order_acquire)) {
    std::lock_guard lock(m_loadMutex);
    if (!m_loaded.load(std::memory_order_relaxed)) {
      // Returns empty text without setting the flag, so the next lookup tries to load again.
      if (!Load(languageFileName)) return {};
      m_loaded.store(true, std::memory_order_release);
    }
  }
  // This check comes after loading, so even an empty key triggers the first load.
  if (key.empty()) return {};

  // A key counts only at the start of a line: "90=" must not match inside "190=".
  const std::wstring_view text = m_text;
  // Example: key "90=" in "190=A\r\n90=B". starts_with fails; "\r\n90=" is found at 5, pos becomes
  // 7, the value starts at 10, and no CR LF follows, so the result is "B".
  std::size_t pos = text.starts_with(key) ? 0 : std::wstring_view::npos;
  if (pos == std::wstring_view::npos) {
    const std::wstring lineStart = L"\r\n" + std::wstring(key);
    pos = text.find(lineStart);
    if (pos == std::wstring_view::npos) return {};
    pos += 2;
  }
  const std::size_t valueStart = pos + key.size();
  // Without a following CR LF the value runs to the end of the text. A lone LF stays inside the
  // value.
  const std::size_t valueEnd = text.find(L"\r\n", valueStart);
  return std::wstring(text.substr(valueStart, valueEnd == std::wstring_view::npos ? std::wstring_view::npos
                                                                                   : valueEnd - valueStart));
}

std::wstring GetLangText(std::wstring_view languageFileName, std::wstring_view key) {
  return g_langFileText.Lookup(languageFileName, key);
}

std::wstring LangText(std::wstring_view key) { return GetLangText(InstalledLanguageFileName(), key); }

void RemoveLanguageTextCopy() {
  const std::string folder = GetPrivateTempPath();
  // A failed unlink is ignored.
  if (!folder.empty()) ::unlink((folder + kLanguageTextCopy).c_str());
}
