#pragma once

#include <optional>
#include <string>
#include <string_view>

// Base64 codecs of differing tolerance; each caller picks the one whose behaviour it needs.
// Narrow strings carry bytes.

// The standard alphabet, read by Base64EncodeStd and Base64DecodeStd.
extern const std::string g_base64Chars;

// Standard base64 padded with "=", no line breaks; empty input gives empty text.
std::string Base64EncodeStd(const void* bytes, std::size_t length);
inline std::string Base64EncodeStd(std::string_view bytes) { return Base64EncodeStd(bytes.data(), bytes.size()); }

// Decodes up to the first "=" or the first character outside the alphabet (so a line break ends it);
// a final group of two or three characters gives one or two bytes, a single leftover gives nothing.
std::string Base64DecodeStd(std::string_view text);

// Skips characters outside the alphabet and "="; fails (nothing) when the count of valid characters
// is 0 or not a multiple of 4, or a group holds three or more "="; stops after a group with "=".
std::optional<std::string> Base64DecodeRaw(std::string_view text);

// Line-broken base64 (CR LF after every 64 characters and at the end), as the platform writes it;
// empty for empty input.
std::wstring BinaryToBase64W(const void* bytes, std::size_t length);
inline std::wstring BinaryToBase64W(std::string_view bytes) { return BinaryToBase64W(bytes.data(), bytes.size()); }

// The platform's any-format base64 reading: PEM header and footer lines ("-----BEGIN ...-----") and
// white space are allowed; anything else outside the alphabet, or a bad length, gives empty bytes.
std::string Base64DecodeAny(std::wstring_view text);
