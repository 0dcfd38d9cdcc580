#pragma once

#include <optional>
#include <string>
#include <string_view>

// Values cut out of a subject text in the service's form ("CN=..., O=..., ..., C=VN"). The text is not
// split into attributes: keys are searched anywhere, also inside another attribute's value.

// The text after the first occurrence of the prefix (for example "CMND:") up to, not including, the
// next comma, or to the end of the text; nullopt when the prefix does not occur. Case-sensitive.
std::optional<std::wstring> FindPrefixedNumber(std::wstring_view text, std::wstring_view prefix);

// The value after the first occurrence of the key (for example "CN="): up to the last comma before the
// next "=" (empty when no comma stands before it), or to the end of the text when no "=" follows;
// trimmed of white space at both ends. Empty when the key does not occur.
std::wstring FindAttributeValue(std::wstring_view text, std::wstring_view key);

// The value of "T=", which also ends every "ST=": a first occurrence preceded by "S" gives way to the
// next one, whatever precedes that.
std::wstring FindTitleValue(std::wstring_view text);
