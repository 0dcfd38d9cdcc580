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
    if (c == L'\0' || !IsUnicodeScalarValue(c)) c = L'\x1A';
  }
  return WideToUtf8(readable);
}

// Characters the library's rules leave alone that Unicode joins to a neighbour: the Thai and Lao AM are
// spacing marks of the letter before them (their category says letter), and the Arabic pound and
// piastre marks above, newer than the library's list, prepend to the letter after them.
bool IsSpacingMarkTakenForALetter(wchar_t c) { return c == L'\u0E33' || c == L'\u0EB3'; }
bool IsPrependMissed(wchar_t c) { return c == L'\u0890' || c == L'\u0891'; }

// A control as Unicode's letters know it, before and after which they always part: a control character,
// a line or paragraph separator, a format character other than the joiners, the tags of an emoji's
// sequence and the Prepend characters; and what is no scalar value.
bool IsControl(wchar_t c) {
  if (!IsUnicodeScalarValue(c)) return true;
  switch (g_unichar_type(static_cast<gunichar>(c))) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR: return true;
    case G_UNICODE_FORMAT: {
      const bool joiner = c == L'\u200C' || c == L'\u200D';
      const bool tag = c >= L'\U000E0020' && c <= L'\U000E007F';
      const bool prepend = (c >= L'\u0600' && c <= L'\u0605') || c == L'\u06DD' || c == L'\u070F' ||
                           IsPrependMissed(c) || c == L'\u08E2' || c == L'\U000110BD' || c == L'\U000110CD';
      return !joiner && !tag && !prepend;
    }
    default: return false;
  }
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
  // The joins the library misses, where no control stands on the other side.
  for (std::size_t pos = 1; pos < text.size(); ++pos) {
    if ((IsSpacingMarkTakenForALetter(text[pos]) && !IsControl(text[pos - 1])) ||
        (IsPrependMissed(text[pos - 1]) && !IsControl(text[pos]))) {
      m_starts[pos] = false;
    }
  }
}

bool LetterBounds::IsLetterStart(std::size_t pos) const { return pos < m_starts.size() && m_starts[pos]; }

bool LetterBounds::IsLetterOfItsOwn(std::size_t pos) const { return IsLetterStart(pos) && IsLetterStart(pos + 1); }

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
