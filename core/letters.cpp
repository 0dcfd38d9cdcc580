/*
 * Treats a character and the combining marks after it as one letter, using five fixed mark ranges,
 * and steps over marks forwards or backwards.
 */
#include "core/letters.h"

bool IsCombiningMark(wchar_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

std::size_t LetterEnd(std::wstring_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  ++pos;
  while (pos < text.size() && IsCombiningMark(text[pos])) ++pos;
  return pos;
}

std::size_t LetterStart(std::wstring_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  while (pos > 0 && IsCombiningMark(text[pos])) --pos;
  return pos;
}
