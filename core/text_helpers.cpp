/*
 * Small wide-string helpers for escaping, trimming, comparing, validating and formatting texts;
 * the two comma escapes share ReplaceAll.
 */
#include "core/text_helpers.h"

#include <algorithm>
#include <ctime>
#include <cwctype>

namespace {

std::wstring ReplaceAll(std::wstring_view text, std::wstring_view from, std::wstring_view to) {
  std::wstring out;
  out.reserve(text.size());
  std::size_t pos = 0;
  // Scanning resumes after each match, so inserted text is never rescanned. Escaping "a,b" gives
  // "a\,b" once, not repeatedly.
  for (std::size_t hit; (hit = text.find(from, pos)) != std::wstring_view::npos; pos = hit + from.size()) {
    out.append(text.substr(pos, hit - pos));
    out.append(to);
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace

std::wstring EscapeDnCommas(std::wstring_view text) { return ReplaceAll(text, L",", L"\\,"); }

std::wstring UnescapeDnCommas(std::wstring_view text) { return ReplaceAll(text, L"\\,", L","); }

std::wstring RemoveSpaces(std::wstring_view text) {
  std::wstring out(text);
  std::erase(out, L' ');
  return out;
}

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
  // The comparison goes character by character on upper-cased pairs, and texts of different
  // lengths are unequal.
  return std::ranges::equal(a, b, [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

bool IsDigits4to20(std::wstring_view text) {
  return text.size() >= 4 && text.size() <= 20 &&
         std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

std::wstring FormatLocalTime(std::int64_t time) {
  // The offset is added to the instant, and the result is broken down as UTC. The fields are
  // therefore UTC+7 on any machine: time 0 gives "1970-01-01 07:00:00+07:00".
  constexpr std::int64_t kUtcPlus7 = 7 * 3600;
  const std::time_t shifted = static_cast<std::time_t>(time + kUtcPlus7);
  std::tm fields{};
  gmtime_r(&shifted, &fields);
  wchar_t text[64];
  // wcsftime returns 0 when the text does not fit the buffer, and an empty string is returned
  // then.
  if (std::wcsftime(text, std::size(text), L"%Y-%m-%d %H:%M:%S+07:00", &fields) == 0) return {};
  return text;
}

std::wstring TrimWhiteSpace(std::wstring_view text) {
  constexpr std::wstring_view kWhiteSpace = L" \t\r\n";
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::wstring_view::npos) return {};
  // The length runs from the first to the last non-white character inclusive. For "  ab ", first
  // is 2 and last is 3, so the length is 2.
  return std::wstring(text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1));
}
