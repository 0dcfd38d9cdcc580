#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "core/lang_format.h"
#include "core/lang_text.h"

// The language texts that the program fills in, each with the kinds of the arguments its callers
// pass. LangFormat only accepts those arguments, and the tests check every language file's text of
// each key against the same kinds, so callers, files and this table cannot drift apart.

template <LangArgKind... Kinds>
struct LangFormatKey {
  std::wstring_view key;
  static constexpr std::array<LangArgKind, sizeof...(Kinds)> kinds{Kinds...};
};

namespace lang_format {

inline constexpr LangArgKind kInt = LangArgKind::kInteger;
inline constexpr LangArgKind kText = LangArgKind::kText;

inline constexpr LangFormatKey<kInt, kInt> kPinLengthBounds{L"51="};      // minimum, maximum PIN length
inline constexpr LangFormatKey<kText> kUpdateQuestion{L"64="};            // the program's file name
inline constexpr LangFormatKey<kText> kUnlockedNewPin{L"66="};            // the new user PIN
inline constexpr LangFormatKey<kInt> kSoPinTriesLeft{L"67="};             // SO PIN tries left
inline constexpr LangFormatKey<kText> kInitialisedNewPin{L"71="};         // the new user PIN
inline constexpr LangFormatKey<kText> kRenewalPromptName{L"284="};        // the certificate's common name
inline constexpr LangFormatKey<kText> kRenewalPromptSerial{L"285="};      // its serial number text
inline constexpr LangFormatKey<kText> kRenewalPromptExpiry{L"286="};      // its expiry time text
inline constexpr LangFormatKey<kText> kContactNoteOrganisation{L"292="};  // the subscriber's name
inline constexpr LangFormatKey<kText> kContactNotePersonal{L"293="};      // the subscriber's name
// What is off ("871=" to "873="), the places others may change, the mend ("874=" or "875=").
inline constexpr LangFormatKey<kText, kText, kText> kModulesUntrusted{L"870="};
inline constexpr LangFormatKey<kText> kModulesMendByMode{L"874="};   // the command that mends the places
inline constexpr LangFormatKey<kText> kDownloadsOffUpdate{L"876="};  // the place others may change

// One row of the table: a key and its argument kinds.
struct Entry {
  template <LangArgKind... Kinds>
  constexpr Entry(const LangFormatKey<Kinds...>& format)  // implicit: the rows are written as the keys
      : key(format.key), kinds(LangFormatKey<Kinds...>::kinds) {}

  std::wstring_view key;
  std::span<const LangArgKind> kinds;
};

// Every key above, once.
inline constexpr auto kAll = std::to_array<Entry>({
    kPinLengthBounds,
    kUpdateQuestion,
    kUnlockedNewPin,
    kSoPinTriesLeft,
    kInitialisedNewPin,
    kRenewalPromptName,
    kRenewalPromptSerial,
    kRenewalPromptExpiry,
    kContactNoteOrganisation,
    kContactNotePersonal,
    kModulesUntrusted,
    kModulesMendByMode,
    kDownloadsOffUpdate,
});

}  // namespace lang_format

// The installed language's text of the key filled in with the arguments; the arguments must be of
// the kinds the key names. A text that does not fit them is logged and shown unformatted.
template <LangArgKind... Kinds, typename... Args>
  requires(sizeof...(Kinds) == sizeof...(Args) && ((kLangArgKindOf<Args> == Kinds) && ...) &&
           ((LangIntegerArg<Args> || LangTextArg<Args>) && ...))
std::wstring LangFormat(const LangFormatKey<Kinds...>& format, const Args&... args) {
  return FormatLangText(LangText(format.key), args...);
}
