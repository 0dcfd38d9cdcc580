/*
 * Lists letters built from more than one code point. They cover skin-tone modifiers, joiner
 * sequences, regional-indicator flags, keycaps, variation selectors, Hangul jamo and combining
 * marks in several scripts.
 */
#include "tests/support/letter_samples.h"

namespace test_letters {

std::vector<Sample> LettersOfSeveralCharacters() {
  // Each name says how its letter is built, so a failing test can report which kind was split.
  // Each call returns a new vector.
  return {
      {"an emoji with a skin tone", L"\U0001F44D\U0001F3FD"},
      {"a family joined by zero-width joiners", L"\U0001F468\u200D\U0001F469\u200D\U0001F467"},
      {"a flag of two regional indicators", L"\U0001F1FB\U0001F1F3"},
      {"a keycap", L"1\uFE0F\u20E3"},
      {"a heart with its variation selector", L"\u2764\uFE0F"},
      {"a Hangul syllable of jamo", L"\u1112\u1161\u11AB"},
      {"a Devanagari consonant with its vowel sign", L"\u0915\u093F"},
      {"a Thai consonant with a vowel and a tone mark", L"\u0E17\u0E35\u0E48"},
      {"a Thai consonant with a tone mark and SARA AM", L"\u0E19\u0E49\u0E33"},
      {"an Arabic letter with its vowel mark", L"\u0628\u0650"},
      {"a Hebrew letter with its points", L"\u05E9\u05C1\u05B8"},
      {"a decomposed Vietnamese letter", L"o\u0302\u0303"},
  };
}

}  // namespace test_letters
