#pragma once

#include <cstddef>
#include <string_view>

// The letters of a text as the holder reads them: a character with the combining marks that follow it
// and are drawn on it (the tone marks of decomposed Vietnamese among them). A text is cut or broken
// between letters, never between a character and its marks.

// A mark drawn on the character before it.
bool IsCombiningMark(wchar_t c);

// Where the letter that starts at `pos` ends: past its character and the marks that follow it.
std::size_t LetterEnd(std::wstring_view text, std::size_t pos);

// Where the letter that holds position `pos` starts (`pos` itself when a letter starts there, or at the
// end of the text).
std::size_t LetterStart(std::wstring_view text, std::size_t pos);
