// The letters of a text are those of its script: a text is cut or broken only between them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/letter_bounds.h"
#include "tests/support/letter_samples.h"

namespace {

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
    std::wstring text;
    std::vector<bool> starts;
    for (const std::wstring& letter : letters) {
      starts.push_back(true);
      starts.resize(starts.size() + letter.size() - 1, false);
      text += letter;
    }
    starts.push_back(true);
    const LetterBounds bounds(text);
    std::size_t letterStart = 0;
    for (std::size_t pos = 0; pos <= text.size(); ++pos) {
      SCOPED_TRACE(pos);
      EXPECT_EQ(bounds.IsLetterStart(pos), starts[pos]);
      if (starts[pos]) letterStart = pos;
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

}  // namespace
