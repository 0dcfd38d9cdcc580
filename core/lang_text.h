#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

// The product's registry key (a section of the settings file) and the enciphered language files.

inline constexpr std::wstring_view kProductKey = L"SOFTWARE\\ZEL\\ZEL Keyward 1.0";
inline constexpr std::wstring_view kProductKeyWow64 = L"SOFTWARE\\Wow6432Node\\ZEL\\ZEL Keyward 1.0";
inline constexpr std::wstring_view kEnglishLanguageFile = L"lang/dvmgr_EN.lng";
inline constexpr std::wstring_view kVietnameseLanguageFile = L"lang/dvmgr_VN.lng";

// A 32-bit process on a 64-bit Windows: never here.
bool IsWow64();

// The product key path chosen by IsWow64.
std::wstring ProductKeyPath();

// A string value of the product's settings; empty when the key or value is missing or longer than
// 2048 bytes.
std::wstring ReadHklmString(std::wstring_view keyPath, std::wstring_view valueName);

// "lang/dvmgr_EN.lng" when "InstallLanguageId" reads exactly "1033", else "lang/dvmgr_VN.lng".
std::wstring GetLanguageFileName(std::wstring_view keyPath);

// GetLanguageFileName of the product key, read once and again only after the settings have changed
// (settings::CurrentStamp): a settings file changed behind the program's back keeps the choice.
std::wstring_view InstalledLanguageFileName();

// True when the chosen language is Vietnamese (InstalledLanguageFileName).
bool IsVietnameseLanguage();

// The deciphered text of one language file, loaded on first use. A failed load (missing file or key)
// leaves it empty and is tried again on the next lookup; once loaded it never changes, so lookups
// from several threads need no lock.
class LanguageText {
 public:
  // The text of a key such as "241=" (the key matched at the start of a line), or empty text.
  std::wstring Lookup(std::wstring_view languageFileName, std::wstring_view key);

 private:
  bool Load(std::wstring_view languageFileName);

  std::mutex m_loadMutex;
  std::atomic<bool> m_loaded{false};
  std::wstring m_text;
};

// The process's one language text.
extern LanguageText g_langFileText;

// The text of a key in the given language file (of g_langFileText).
std::wstring GetLangText(std::wstring_view languageFileName, std::wstring_view key);

// The text of a key in the installed language: InstalledLanguageFileName, then the lookup.
std::wstring LangText(std::wstring_view key);

// Removes the deciphered copy "temp.lng" from the private folder, if one is there (at exit: a run that
// ended while loading may have left it).
void RemoveLanguageTextCopy();
