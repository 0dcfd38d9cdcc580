/*
 * Cuts attribute values out of a subject string by plain substring search. FindAttributeValue and
 * FindTitleValue find a key and hand the position after it to ValueFrom, which decides where the
 * value ends.
 */
#include "core/subject_search.h"

#include "core/text_helpers.h"

namespace {

// A value ends at the last comma before the next "=", so commas inside it stay. For example, in
// "CN=A, B, O=X" with start 3, the next "=" is at 10 and the comma before it is at 7, giving "A,
// B".
std::wstring ValueFrom(std::wstring_view text, std::size_t start) {
  const std::size_t nextEquals = text.find(L'=', start);
  if (nextEquals == std::wstring_view::npos) return TrimWhiteSpace(text.substr(start));
  const std::size_t lastComma = text.rfind(L',', nextEquals);
  // If no comma falls between start and the next "=", the value has no end, so the result is
  // empty.
  if (lastComma == std::wstring_view::npos || lastComma < start) return {};
  return TrimWhiteSpace(text.substr(start, lastComma - start));
}

}  // namespace

std::optional<std::wstring> FindPrefixedNumber(std::wstring_view text, std::wstring_view prefix) {
  const std::size_t at = text.find(prefix);
  if (at == std::wstring_view::npos) return std::nullopt;
  const std::size_t start = at + prefix.size();
  const std::size_t comma = text.find(L',', start);
  return std::wstring(text.substr(start, comma == std::wstring_view::npos ? comma : comma - start));
}

std::wstring FindAttributeValue(std::wstring_view text, std::wstring_view key) {
  const std::size_t at = text.find(key);
  return at == std::wstring_view::npos ? std::wstring() : ValueFrom(text, at + key.size());
}

std::wstring FindTitleValue(std::wstring_view text) {
  std::size_t at = text.find(L"T=");
  // If the first "T=" belongs to "ST=", the search resumes two characters later and takes the next
  // "T=" whatever precedes it.
  if (at != std::wstring_view::npos && at > 0 && text[at - 1] == L'S') at = text.find(L"T=", at + 2);
  return at == std::wstring_view::npos ? std::wstring() : ValueFrom(text, at + 2);
}
