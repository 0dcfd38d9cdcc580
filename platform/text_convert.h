#pragma once

#include <string>
#include <string_view>

// Wide text is UTF-32 here (wchar_t is 32 bits); narrow text holds UTF-8 or raw bytes.

// A code point that is a character: not past U+10FFFF and no surrogate.
bool IsUnicodeScalarValue(char32_t c);

// UTF-8 bytes of the text; empty for empty input and for text that is not valid Unicode.
std::string WideToUtf8(std::wstring_view text);

// Wide text of UTF-8 bytes; empty for empty input and for bytes that are not valid UTF-8.
std::wstring Utf8ToWide(std::string_view utf8);

// Wide text of bytes meant as UTF-8, each byte sequence that is no UTF-8 one U+FFFD: a lead byte with
// the continuation bytes it announces, as many as follow (the five- and six-byte forms of old
// included), when they spell an overlong form, a surrogate or a value past U+10FFFF or end before
// their number; a continuation byte without a lead; the bytes FE and FF. The byte that ends a
// sequence early starts the next, so no byte of the text after it is lost.
std::wstring Utf8ToWideReplacing(std::string_view utf8);

// Files the program shares with Windows tools hold UTF-16LE; these convert explicitly.
// An odd trailing byte and unpaired surrogates are dropped.
std::wstring Utf16LeToWide(std::string_view bytes);
std::string WideToUtf16Le(std::wstring_view text);

// The C runtime's text-mode translation, for files that Windows tools write in text mode. On the way
// to the file every 0x0A byte gets a 0x0D byte before it (in UTF-16LE text a line feed becomes
// 0D 0A 00); on the way back every 0D 0A pair becomes 0A. It works on bytes, whatever they encode.
std::string ToTextModeBytes(std::string_view bytes);
std::string FromTextModeBytes(std::string_view bytes);
