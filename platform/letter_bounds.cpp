#include "platform/letter_bounds.h"

#include <pango/pango.h>

#include <climits>
#include <stdexcept>
#include <string>

#include "platform/text_convert.h"

namespace {

// The text as the library reads it: UTF-8 of one character for each wide one, so that the library's
// positions are the text's. NUL would end the text for the library, and what is no scalar value has no
// UTF-8: both go as SUBSTITUTE, a control as they are, which stands alone as a letter.
std::string LibraryText(std::wstring_view text) {
  std::wstring readable(text);
  for (wchar_t& c : readable) {
    const auto value = static_cast<char32_t>(c);
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) c = L'\x1A';
  }
  return WideToUtf8(readable);
}

}  // namespace

LetterBounds::LetterBounds(std::wstring_view text) : m_starts(text.size() + 1, true) {
  if (text.size() < 2) return;
  const std::string utf8 = LibraryText(text);
  // The library counts in int: a text past that is no text shown to anyone.
  if (utf8.size() > INT_MAX) throw std::length_error("text too long to find its letters");
  std::vector<PangoLogAttr> attrs(m_starts.size());
  // Unicode's rules alone, with no script's tailoring on top: the Indic tailoring takes a line break
  // after a virama and a joiner into the letter before it, and the Thai one shares between threads a
  // word breaker that it makes without a lock.
  pango_default_break(utf8.data(), static_cast<int>(utf8.size()), nullptr, attrs.data(),
                      static_cast<int>(attrs.size()));
  for (std::size_t pos = 0; pos < attrs.size(); ++pos) m_starts[pos] = attrs[pos].is_cursor_position;
}

bool LetterBounds::IsLetterStart(std::size_t pos) const { return pos < m_starts.size() && m_starts[pos]; }

std::size_t LetterBounds::LetterEnd(std::size_t pos) const {
  const std::size_t size = m_starts.size() - 1;
  if (pos >= size) return size;
  do ++pos;
  while (!m_starts[pos]);
  return pos;
}

std::size_t LetterBounds::LetterStart(std::size_t pos) const {
  const std::size_t size = m_starts.size() - 1;
  if (pos >= size) return size;
  while (!m_starts[pos]) --pos;
  return pos;
}
