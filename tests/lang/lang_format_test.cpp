/*
 * Tests the formatting of language texts. FormatLangText fills printf-style conversions from typed
 * arguments; when the text does not fit its arguments, it returns the text unchanged and logs it
 * without them. LangFormatFits checks a text against a list of argument kinds, and compile-time
 * concepts check which argument types each format key lets LangFormat take. The last test formats
 * a key from the installed language file.
 */
#include <climits>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/lang_format.h"
#include "core/lang_format_keys.h"
#include "core/log.h"
#include "platform/text_convert.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_settings.h"

using testing_support::TestEnvironment;

namespace {

// The format call is deferred in a std::function so it runs only while the test's environment
// stands; name labels a failing case.
struct FormatCase {
  const char* name;
  std::function<std::wstring()> format;
  std::wstring expected;
};

TEST(FormatLangTextTest, FillsInWellFormedConversions) {
  // Some expectations follow printf rules: "%.0d" of 0 prints nothing, the 5 in "%05d" counts the
  // sign (-0042), and -1 read as a 32-bit unsigned gives 4294967295. In ArgumentTextIsNotAFormat,
  // the "%" sequences of an argument are copied literally.
  const FormatCase cases[] = {
      {"PinBounds", [] { return FormatLangText(L"between %d and %d", 4ul, 16ul); }, L"between 4 and 16"},
      {"Negative", [] { return FormatLangText(L"%i", -42); }, L"-42"},
      {"ZeroPadded", [] { return FormatLangText(L"%02d:%02d", 7, 5); }, L"07:05"},
      {"Precision", [] { return FormatLangText(L"%.2d|%.0d|%.3d", 5, 0, -7); }, L"05||-007"},
      {"Width", [] { return FormatLangText(L"[%5d][%-5d][%+d][% d]", 42, 42, 42, 42); }, L"[   42][42   ][+42][ 42]"},
      {"ZeroPadNegative", [] { return FormatLangText(L"%05d", -42); }, L"-0042"},
      {"Hex", [] { return FormatLangText(L"%x %X %#x %08X", 255, 255, 255, 0xA0u); }, L"ff FF 0xff 000000A0"},
      {"UnsignedOfNegative", [] { return FormatLangText(L"%u %x", -1, -1); }, L"4294967295 ffffffff"},
      {"LongLong", [] { return FormatLangText(L"%lld %llu", LLONG_MIN, ULLONG_MAX); },
       L"-9223372036854775808 18446744073709551615"},
      {"Octal", [] { return FormatLangText(L"%o %#o", 8, 8); }, L"10 010"},
      {"Character", [] { return FormatLangText(L"%c%c", L'Đ', 'x'); }, L"Đx"},
      {"WideText", [] { return FormatLangText(L"Mã PIN mới: %s", std::wstring(L"1234")); }, L"Mã PIN mới: 1234"},
      {"NarrowTextIsUtf8", [] { return FormatLangText(L"%s", "Tiếng Việt"); }, L"Tiếng Việt"},
      {"WindowsWideAndNarrow", [] { return FormatLangText(L"%ls %hs %S", L"a", "b", "c"); }, L"a b c"},
      {"TextWidthAndPrecision", [] { return FormatLangText(L"[%6s][%-4s][%.3s]", L"ab", L"ab", L"abcdef"); },
       L"[    ab][ab  ][abc]"},
      {"Percent", [] { return FormatLangText(L"100%% of %d", 3); }, L"100% of 3"},
      {"ArgumentTextIsNotAFormat", [] { return FormatLangText(L"<%s>", L"%d %n %s"); }, L"<%d %n %s>"},
      {"NoConversions", [] { return FormatLangText(L"plain text"); }, L"plain text"},
  };
  TestEnvironment env;
  // Streaming the name makes each failing case report which one it is.
  for (const auto& c : cases) EXPECT_EQ(c.format(), c.expected) << c.name;
}

TEST(FormatLangTextTest, TextThatDoesNotFitItsArgumentsIsShownUnformattedAndLogged) {
  // Every case gets its text back unchanged: a wrong kind, count or order, or a conversion the
  // formatter refuses (%n, %p, %f, a star width, a positional argument, a lone "%", an unknown
  // letter, a huge width).
  const FormatCase cases[] = {
      {"TextForNumber", [] { return FormatLangText(L"Tries left: %d", L"3"); }, L"Tries left: %d"},
      {"NumberForText", [] { return FormatLangText(L"New PIN: %s", 1234); }, L"New PIN: %s"},
      {"TooFewArguments", [] { return FormatLangText(L"%d to %d", 4); }, L"%d to %d"},
      {"TooManyArguments", [] { return FormatLangText(L"%d", 4, 8); }, L"%d"},
      {"NoConversionForArgument", [] { return FormatLangText(L"Wrong PIN", 2); }, L"Wrong PIN"},
      {"SwappedOrder", [] { return FormatLangText(L"%s has %d", 3, L"x"); }, L"%s has %d"},
      {"WritesMemory", [] { return FormatLangText(L"%n%d", 1); }, L"%n%d"},
      {"Pointer", [] { return FormatLangText(L"%p", 1); }, L"%p"},
      {"FloatingPoint", [] { return FormatLangText(L"%f", 1); }, L"%f"},
      {"StarWidth", [] { return FormatLangText(L"%*d", 5, 1); }, L"%*d"},
      {"Positional", [] { return FormatLangText(L"%1$s", L"x"); }, L"%1$s"},
      {"LonePercentAtEnd", [] { return FormatLangText(L"50%"); }, L"50%"},
      {"UnknownConversion", [] { return FormatLangText(L"%k", 1); }, L"%k"},
      {"HugeWidth", [] { return FormatLangText(L"%999999999d", 1); }, L"%999999999d"},
  };
  TestEnvironment env;
  for (const auto& c : cases) EXPECT_EQ(c.format(), c.expected) << c.name;

  // The log is read after every case has run, so it holds all their messages.
  const std::string log = testing_support::ReadFile(CurrentLogFilePath());
  // The first case passes one argument, hence "1 argument(s)" and its text verbatim.
  EXPECT_NE(log.find("Language text does not fit its 1 argument(s), shown unformatted: Tries left: %d"),
            std::string::npos)
      << log;
  // NumberForText passed 1234 as an argument; no message may contain it.
  EXPECT_EQ(log.find("1234"), std::string::npos) << "arguments may be PINs and stay out of the log";
}

// In "%%%ls%%", the doubled percents are literal, so one wide text fits. "%s %" fails despite one
// conversion for one argument, because of the lone trailing "%".
TEST(LangFormatFitsTest, ChecksCountKindAndOrder) {
  using lang_format::kInt;
  using lang_format::kText;
  const std::array<LangArgKind, 2> twoNumbers{kInt, kInt};
  const std::array<LangArgKind, 1> oneText{kText};
  EXPECT_TRUE(LangFormatFits(L"%d..%u", twoNumbers));
  EXPECT_TRUE(LangFormatFits(L"%%%ls%%", oneText));
  EXPECT_FALSE(LangFormatFits(L"%d", twoNumbers));
  EXPECT_FALSE(LangFormatFits(L"%d %s", twoNumbers));
  EXPECT_FALSE(LangFormatFits(L"%s %s", oneText));
  EXPECT_FALSE(LangFormatFits(L"%s %", oneText));
  EXPECT_TRUE(LangFormatFits(L"no conversion", {}));
}

// The kinds of a format key decide, at compile time, which arguments its callers may pass.
template <typename... Args>
concept FitsPinLengthBounds = requires(const Args&... args) { LangFormat(lang_format::kPinLengthBounds, args...); };
// Each concept holds only when LangFormat compiles for the key with those argument types. Mixed
// integer types pass, while a wrong count, a text for a number, or bool do not.
static_assert(FitsPinLengthBounds<unsigned long, unsigned long>);
static_assert(FitsPinLengthBounds<int, long>);
static_assert(!FitsPinLengthBounds<unsigned long>);
static_assert(!FitsPinLengthBounds<std::wstring, int>);
static_assert(!FitsPinLengthBounds<bool, int>);
template <typename... Args>
concept FitsUpdateQuestion = requires(const Args&... args) { LangFormat(lang_format::kUpdateQuestion, args...); };
// char[21] is the type of a 20-character narrow string literal.
static_assert(FitsUpdateQuestion<char[21]>);
static_assert(FitsUpdateQuestion<std::wstring>);
static_assert(!FitsUpdateQuestion<int>);

TEST(LangFormatTest, FillsInTheInstalledLanguagesText) {
  TestEnvironment env;  // English, from the build tree
  const std::wstring text = LangFormat(lang_format::kPinLengthBounds, 4ul, 16ul);
  // Only the numbers and the absence of "%" are checked, so the test holds whatever the English
  // wording is.
  EXPECT_NE(text.find(L'4'), std::wstring::npos) << WideToUtf8(text);
  EXPECT_NE(text.find(L"16"), std::wstring::npos) << WideToUtf8(text);
  EXPECT_EQ(text.find(L'%'), std::wstring::npos) << WideToUtf8(text);
}

}  // namespace
