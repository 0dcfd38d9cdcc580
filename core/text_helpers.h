#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Every "," becomes "\," (a backslash and a comma), and back.
std::wstring EscapeDnCommas(std::wstring_view text);
std::wstring UnescapeDnCommas(std::wstring_view text);

// The text without blanks (U+0020), as serial numbers and thumbprints are compared.
std::wstring RemoveSpaces(std::wstring_view text);

// The text without blanks, tabs and line ends at either end.
std::wstring TrimWhiteSpace(std::wstring_view text);

// True when the texts are the same but for the case of their letters (serial numbers, thumbprints).
bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b);

// True for 4 to 20 characters, all of them "0" to "9" (an authentication code the user types).
bool IsDigits4to20(std::wstring_view text);

// "%Y-%m-%d %H:%M:%S+07:00": the instant written in UTC+7, so that the offset the service expects
// is true on a machine in any time zone.
std::wstring FormatLocalTime(std::int64_t time);
