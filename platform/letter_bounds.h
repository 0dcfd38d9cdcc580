#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// The letters of a text as its script makes them, Unicode's extended grapheme clusters: a character with
// the marks drawn on it, a Hangul syllable written in jamo, an Indic consonant with its vowel sign, an
// emoji with its skin tone or its variation selector, emoji joined into one, a flag's two regional
// indicators, a keycap, a Prepend character with the character after it. A control stands alone, and
// so do CR, LF and CR LF: every line break starts a letter and ends one, whatever comes before it.
// They come from Unicode's default rules in the text library the toolkit lays its text out with (with the
// few joins its rules miss), without the tailoring of any script, and so without the word breaker a
// tailoring shares between threads: any thread may find letters while others do. A character that is
// no Unicode scalar value (a lone surrogate, a value past U+10FFFF) is a letter of its own, as a control
// is.
class LetterBounds {
 public:
  explicit LetterBounds(std::wstring_view text);

  // Whether a letter starts at `pos`; the text's start and its end count as starts.
  bool IsLetterStart(std::size_t pos) const;

  // Whether the character at `pos` is a letter by itself, as a blank is where a line may break; not a
  // blank after a Prepend character or with a mark on it.
  bool IsLetterOfItsOwn(std::size_t pos) const;

  // Where the letter that holds `pos` ends (the text's size at or past its end).
  std::size_t LetterEnd(std::size_t pos) const;

  // Where the letter that holds `pos` starts (`pos` itself when a letter starts there; the text's size
  // at or past its end).
  std::size_t LetterStart(std::size_t pos) const;

 private:
  std::vector<bool> m_starts;  // one for each position, the text's end included
};
