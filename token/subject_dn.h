#pragma once

#include <string>
#include <string_view>

// The subscriber's subject text ("CN=..., O=..., ..., C=VN" with identity numbers behind prefixes such
// as "CMND:" or "MST:") turned into the X.500 name text of a request, in one of three shapes: a person,
// an organisation, or a person in an organisation. Identity numbers go into the UID attribute.
// Every value is quoted with its inner double quotes doubled, except C, which must be two letters;
// empty text (logged) when it is not.
std::wstring BuildSubjectDn(std::wstring_view subjectText);

// The text with every double quote doubled.
std::wstring DoubleQuoteChars(std::wstring_view text);

// The text between an opening double quote and a closing one that ends the text; otherwise the text.
std::wstring StripEnclosingQuotes(std::wstring_view text);

inline constexpr std::wstring_view kUidOid = L"0.9.2342.19200300.100.1.1";
