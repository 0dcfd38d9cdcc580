/*
 * Supplies the malformed UTF-8 samples, each with the wide text that the reading rule in the
 * header should produce. Most wrap one bad sequence between A and B, so the letters around it show
 * that the reading resumes. Two entries expect two replacement characters, one text ends inside a
 * sequence, and the last puts bad bytes between well-formed ones.
 */
#include "tests/support/bad_utf8_samples.h"

namespace test_texts {

std::vector<BadBytes> BadUtf8() {
  // Each call returns a new vector. The byte strings are split into separate literals before B
  // because B is a hex digit, and "\x80B" would be read as a single escape.
  return {
      {"a lone surrogate", "A\xED\xA0\x80" "B", L"A\uFFFDB"},
      {"a surrogate pair as CESU-8", "A\xED\xA0\xBD\xED\xB2\xA9" "B", L"A\uFFFD\uFFFDB"},
      {"a value past U+10FFFF", "A\xF4\x90\x80\x80" "B", L"A\uFFFDB"},
      {"a lead byte past F4", "A\xF5\x80\x80\x80" "B", L"A\uFFFDB"},
      {"a five-byte form", "A\xF8\x88\x80\x80\x80" "B", L"A\uFFFDB"},
      {"a six-byte form", "A\xFC\x84\x80\x80\x80\x80" "B", L"A\uFFFDB"},
      {"an overlong NUL", "A\xC0\x80" "B", L"A\uFFFDB"},
      {"an overlong \"<\"", "A\xC0\xBC" "B", L"A\uFFFDB"},
      {"an overlong \"/\" of three bytes", "A\xE0\x80\xAF" "B", L"A\uFFFDB"},
      {"an overlong \"/\" of four bytes", "A\xF0\x80\x80\xAF" "B", L"A\uFFFDB"},
      {"a lone continuation byte", "A\x80" "B", L"A\uFFFDB"},
      {"two continuation bytes without a lead", "A\xBF\xBF" "B", L"A\uFFFD\uFFFDB"},
      {"a sequence cut at the text's end", "A\xE2\x82", L"A\uFFFD"},
      {"a sequence cut before a letter", "A\xE2\x82" "B", L"A\uFFFDB"},
      {"a sequence cut before another", "A\xF0\x9F\x92\xC3\xA9" "B", L"A\uFFFD\u00E9B"},
      {"the byte FE", "A\xFE" "B", L"A\uFFFDB"},
      {"the byte FF", "A\xFF" "B", L"A\uFFFDB"},
      {"good UTF-8 around bad", "\xE2\x82\xAC\xED\xA0\x80\xF0\x9F\x94\x91", L"\u20AC\uFFFD\U0001F511"},
  };
}

}  // namespace test_texts
