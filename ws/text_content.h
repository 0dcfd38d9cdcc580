#pragma once

#include <string>

struct soap;

// The characters of a text element, read from the message's bytes so that whatever the bytes, the
// text holds Unicode scalar values only and goes on past a bad spot:
// - The bytes are UTF-8, each sequence that is no UTF-8 one U+FFFD (Utf8ToWideReplacing's rule), unless
//   the message declared itself ISO-8859 or Latin, as the runtime reads it then: each byte a character.
// - NUL, which no XML text may hold and at which a text would end, is U+FFFD, as a byte and as a
//   reference.
// - A numeric character reference ("&#" decimal digits ";", "&#x" hex digits ";", however many zeros
//   lead the digits) is its character; one that names no Unicode scalar value (a surrogate, a value past
//   U+10FFFF) is U+FFFD. "&lt;", "&gt;",
//   "&amp;", "&quot;" and "&apos;" are their characters. An "&" that begins no reference XML defines
//   ("AT&T", "&#12a;", "&nbsp;") is kept with what follows it, as it stands.
// - CDATA sections are their bytes as they stand; comments and processing instructions are left out;
//   an element inside the text is kept as text, its markup included, as the runtime keeps it.
// The runtime has read the element's start tag; the end tag is left for it to read.
namespace ws {

void ReadTextContent(soap* context, std::wstring& text);

}  // namespace ws
