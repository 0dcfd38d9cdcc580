#pragma once

#include <string_view>
#include <vector>

// The lines of a text as the toolkit's text library lays them out: it starts a new line at LF, CR, a
// CR LF (one break), Unicode's line separator and its paragraph separator, so a text shown to the
// holder has as many lines as these make. Each of them is a letter of its own
// (platform/letter_bounds.h): a text is cut between letters at any of them.
inline constexpr std::wstring_view kLineBreaks = L"\n\r\u2028\u2029";

inline bool IsLineBreak(wchar_t c) { return kLineBreaks.find(c) != std::wstring_view::npos; }

// The text's lines without the breaks between them: one more than it has line breaks.
std::vector<std::wstring_view> SplitLines(std::wstring_view text);
