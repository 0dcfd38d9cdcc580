#pragma once

#include <array>
#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// Language texts that carry values are printf-style formats, but they come from files outside the
// program, so they are never handed to printf: the conversions are parsed here and checked against
// the arguments actually passed.

// What a conversion consumes: %d %i %u %x %X %o %c take a whole number, %s a text.
enum class LangArgKind : unsigned char { kInteger, kText };

// The kind of argument a C++ type stands for; only whole numbers and texts can be passed.
template <typename T>
concept LangIntegerArg = std::integral<std::remove_cvref_t<T>> && !std::same_as<std::remove_cvref_t<T>, bool>;
template <typename T>
concept LangTextArg =
    std::is_convertible_v<const T&, std::wstring_view> || std::is_convertible_v<const T&, std::string_view>;
template <typename T>
inline constexpr LangArgKind kLangArgKindOf = LangIntegerArg<T> ? LangArgKind::kInteger : LangArgKind::kText;

// One argument of a language format: a whole number or a text (narrow texts are UTF-8).
class LangArg {
 public:
  template <LangIntegerArg T>
  LangArg(T value)
      : m_kind(LangArgKind::kInteger), m_integer(static_cast<long long>(value)), m_integerBytes(sizeof(T)) {}
  LangArg(std::wstring_view text);
  LangArg(const std::wstring& text) : LangArg(std::wstring_view(text)) {}
  LangArg(const wchar_t* text) : LangArg(std::wstring_view(text)) {}
  LangArg(std::string_view utf8Text);
  LangArg(const std::string& utf8Text) : LangArg(std::string_view(utf8Text)) {}
  LangArg(const char* utf8Text) : LangArg(std::string_view(utf8Text)) {}

  LangArgKind kind() const { return m_kind; }
  long long integer() const { return m_integer; }
  // The number as the unsigned conversions see it: cut to the width of the caller's type.
  unsigned long long unsignedInteger() const;
  const std::wstring& text() const { return m_text; }

 private:
  LangArgKind m_kind;
  long long m_integer = 0;
  std::size_t m_integerBytes = 0;
  std::wstring m_text;
};

// True when the text's conversions are well formed and consume exactly the given kinds, in order.
bool LangFormatFits(std::wstring_view format, std::span<const LangArgKind> kinds);

// The format filled in with the arguments. A format whose conversions are malformed or do not match
// the arguments (count and kind) is logged and returned unformatted.
std::wstring FormatLangTextArgs(std::wstring_view format, std::span<const LangArg> args);

template <typename... Args>
  requires((LangIntegerArg<Args> || LangTextArg<Args>) && ...)
std::wstring FormatLangText(std::wstring_view format, const Args&... args) {
  const std::array<LangArg, sizeof...(Args)> list{LangArg(args)...};
  return FormatLangTextArgs(format, list);
}
