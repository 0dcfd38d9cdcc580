#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ws/service_values.h"

// What a message box shows of the service's own text (a refusal's responseMessage, a pushed notice): a
// box holds a few hundred letters on a few lines, so a longer message, or one of more lines, is cut and
// ends in an ellipsis. A cut by letters falls after the last whole word that fits, a cut by lines at
// the end of the last line the box holds; neither falls inside a letter (a character and its marks).
// The log keeps what was shown.
namespace ws {

// Letters (core/letters.h) and lines (the text's own line breaks) a box shows at most, the ellipsis
// included.
inline constexpr std::size_t kLongestShownMessage = 300;
inline constexpr std::size_t kMostShownLines = 15;

std::wstring ShownMessage(std::wstring_view message);
// The answer's responseMessage so; empty text when it has none.
std::wstring ShownMessage(const TokenWsResponse& answer);

}  // namespace ws
