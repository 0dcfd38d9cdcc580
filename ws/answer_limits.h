#pragma once

#include <cstddef>
#include <stdexcept>

struct soap;

// How much of a service answer the program takes in: the answer up to kLongestAnswerBytes, well above
// the largest real answer (the certification document, a PDF of some hundred kilobytes), and each text
// in it up to kLongestTextCharacters. Past the first the reading stops; either way the call fails as on
// a broken connection, and the log says how far the answer went.
//
// The answer's bytes are those the runtime counts as it reads: the HTTP status line and header, then the
// body as sent, or once inflated when the service compresses it. A compressed body starts inflating only
// after the first read from the connection (one TLS record of up to 16 KiB, the header and the first
// compressed bytes), which is counted as read. So a plain answer is taken up to kLongestAnswerBytes less
// its HTTP header, a compressed one up to kLongestAnswerBytes less 16 KiB of inflated body.
namespace ws {

inline constexpr std::size_t kLongestAnswerBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kLongestTextCharacters = 1024 * 1024;

// A text of an answer over its limit, found while the answer is copied out of its records.
struct TextOverLimit : std::length_error {
  explicit TextOverLimit(std::size_t textLength)
      : std::length_error("a text of the service's answer is over its limit"), length(textLength) {}
  std::size_t length;
};

// Sets the answer's limit on a context made for the service's calls.
void LimitAnswers(soap* context);

// Logs the answer's size when the call ended at its limit; nothing otherwise.
void LogAnswerOverLimit(const soap* context);

// Logs a text over its limit.
void LogTextOverLimit(const TextOverLimit& text);

}  // namespace ws
