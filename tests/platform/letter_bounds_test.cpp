// The letters of a text are those of its script: a text is cut or broken only between them.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/letter_bounds.h"
#include "tests/support/letter_samples.h"

namespace {

// A text written as its letters, and where they start: one for each position, the text's end included.
struct LetteredText {
  std::wstring text;
  std::vector<bool> starts;
};

LetteredText FromLetters(const std::vector<std::wstring>& letters) {
  LetteredText lettered;
  for (const std::wstring& letter : letters) {
    lettered.starts.push_back(true);
    lettered.starts.resize(lettered.starts.size() + letter.size() - 1, false);
    lettered.text += letter;
  }
  lettered.starts.push_back(true);
  return lettered;
}

bool StartsAsWritten(const LetterBounds& bounds, const LetteredText& lettered) {
  for (std::size_t pos = 0; pos < lettered.starts.size(); ++pos) {
    if (bounds.IsLetterStart(pos) != lettered.starts[pos]) return false;
  }
  return true;
}

TEST(LetterBoundsTest, ALetterIsWhatTheTextsScriptMakesOne) {
  struct Case {
    std::string name;
    std::vector<std::wstring> letters;
  };
  std::vector<Case> cases;
  // Two of each, so that the second is found where the first ends (two flags are not one).
  for (const test_letters::Sample& sample : test_letters::LettersOfSeveralCharacters()) {
    cases.push_back({std::string("two of ") + sample.name, {sample.letter, sample.letter}});
  }
  cases.push_back({"a CR LF", {L"\r\n"}});
  // A line break stands alone whatever the letter before it ends with: a joiner after a virama asks for
  // the consonant's half form, and holds nothing after it.
  const std::wstring halfForm = L"\u0915\u094D";
  for (const std::wstring_view lineBreak : {L"\n", L"\r\n", L"\r"}) {
    const std::string breakName = lineBreak == L"\n" ? "LF" : lineBreak == L"\r" ? "CR" : "CR LF";
    cases.push_back({"a virama and a zero-width joiner before " + breakName,
                     {halfForm + L"\u200D", std::wstring(lineBreak), halfForm + L"\u200D"}});
    cases.push_back({"a virama and a zero-width non-joiner before " + breakName,
                     {halfForm + L"\u200C", std::wstring(lineBreak), halfForm + L"\u200C"}});
    cases.push_back({"a Prepend character before " + breakName, {L"\u0600", std::wstring(lineBreak), L"1"}});
  }
  // A Prepend character holds what follows it, a blank too.
  cases.push_back({"a Prepend character before a blank", {L"\u0600 ", L"1"}});
  cases.push_back({"a Prepend character before a digit", {L"\u0600\u0661", L"\u0662"}});
  // Characters whose category says otherwise: the Thai and Lao AM are spacing marks, and the Arabic
  // pound mark above prepends; a line break still stands alone beside them.
  cases.push_back({"Lao AM on a consonant", {L"\u0E81\u0EB3", L"\u0E81\u0EB3"}});
  cases.push_back({"the Arabic pound mark above before digits", {L"\u0890\u0661", L"\u0662"}});
  cases.push_back({"Thai SARA AM after a line break", {L"\u0E19", L"\n", L"\u0E33"}});
  cases.push_back({"the Arabic pound mark above before a line break", {L"\u0890", L"\r\n", L"\u0661"}});
  cases.push_back({"the Arabic pound mark above before a Prepend character", {L"\u0890\u0600\u0661", L"\u0662"}});
  cases.push_back({"Thai SARA AM after a zero-width space", {L"\u0E19", L"\u200B", L"\u0E33"}});
  // What is no text stands alone, and the letters after it are found still.
  cases.push_back({"NUL, a lone surrogate and a value past Unicode",
                   {std::wstring(1, L'\0'), L"o\u0302", L"\xD800", L"\u0301",
                    std::wstring(1, static_cast<wchar_t>(0x110000)), L"e\u0301"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Between letters of another script, which start and end it.
    std::vector<std::wstring> letters = {L"a"};
    letters.insert(letters.end(), c.letters.begin(), c.letters.end());
    letters.push_back(L"b");
    const LetteredText lettered = FromLetters(letters);
    const std::wstring& text = lettered.text;
    const LetterBounds bounds(text);
    std::size_t letterStart = 0;
    for (std::size_t pos = 0; pos <= text.size(); ++pos) {
      SCOPED_TRACE(pos);
      EXPECT_EQ(bounds.IsLetterStart(pos), lettered.starts[pos]);
      if (lettered.starts[pos]) letterStart = pos;
      EXPECT_EQ(bounds.LetterStart(pos), letterStart);
    }
    std::size_t letterEnd = 0;
    for (const std::wstring& letter : letters) {
      letterEnd += letter.size();
      for (std::size_t pos = letterEnd - letter.size(); pos < letterEnd; ++pos) EXPECT_EQ(bounds.LetterEnd(pos), letterEnd);
    }
    EXPECT_EQ(bounds.LetterEnd(text.size()), text.size());
    EXPECT_FALSE(bounds.IsLetterStart(text.size() + 1));
  }
}

// Workers cut the service's texts while the UI thread breaks the drawn ones: two threads find the
// letters of Thai texts at once, each as it would alone (and, under ThreadSanitizer and Helgrind, with
// no race).
TEST(LetterBoundsTest, TwoThreadsFindTheLettersOfThaiTextsAtOnce) {
  // "ที่การประเทศ ": a consonant with its vowel and tone mark, then consonants and vowels of their own.
  const std::vector<std::wstring> word = {L"\u0E17\u0E35\u0E48", L"\u0E01", L"\u0E32", L"\u0E23", L"\u0E1B",
                                          L"\u0E23", L"\u0E30", L"\u0E40", L"\u0E17", L"\u0E28", L" "};
  std::vector<std::wstring> letters;
  for (int i = 0; i < 40; ++i) letters.insert(letters.end(), word.begin(), word.end());
  const LetteredText lettered = FromLetters(letters);
  constexpr int kThreads = 2;
  constexpr int kRounds = 200;
  std::latch started(kThreads);
  std::atomic<int> wrong{0};
  const auto findLetters = [&] {
    started.arrive_and_wait();
    for (int round = 0; round < kRounds; ++round) {
      if (!StartsAsWritten(LetterBounds(lettered.text), lettered)) ++wrong;
    }
  };
  std::vector<std::jthread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(findLetters);
  threads.clear();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
