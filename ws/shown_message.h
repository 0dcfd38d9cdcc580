#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ws/service_values.h"

// What a message box shows of the service's own text (a refusal's responseMessage, a pushed notice): a
// box holds a few hundred letters on a few lines, so a longer message, or one of more lines, is cut and
// ends in an ellipsis. A cut by letters falls after the last whole word that fits, a cut by lines at
// the end of the last line the box holds; neither falls inside a letter (platform/letter_bounds.h).
// What the cut leaves out of a message that goes on only in blanks and line breaks is nothing to read:
// no ellipsis then. The log keeps what was shown.
namespace ws {

// Letters and lines (the text's own line breaks, platform/text_lines.h) a box shows at most, the ellipsis
// included.
inline constexpr std::size_t kLongestShownMessage = 300;
inline constexpr std::size_t kMostShownLines = 15;

// The characters a letter may have in a box; the box ends before a longer one. Unicode's stream-safe
// text format, meant to hold the text of every script, allows no more than 30 combining marks in a row,
// and the longest emoji sequences have 10 characters: 32 (a base, 30 marks and the grapheme joiner that
// format puts before any more) is more than any script's letter needs. A longer letter only stretches
// a box's text, and the time it takes to lay out, without end (a million marks on one letter).
inline constexpr std::size_t kLongestShownLetter = 32;

std::wstring ShownMessage(std::wstring_view message);
// The answer's responseMessage so; empty text when it has none.
std::wstring ShownMessage(const TokenWsResponse& answer);

}  // namespace ws
