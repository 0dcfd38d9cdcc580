// What a message box shows of a service's text: the whole text when a box holds it, else its start, cut
// by letters after a whole word or by lines at a line's end, never inside a letter, with "…" where
// something to read was left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/letter_bounds.h"
#include "platform/text_convert.h"
#include "tests/support/letter_samples.h"
#include "ws/shown_message.h"

namespace {

constexpr wchar_t kEllipsis[] = L"\u2026";

std::wstring Repeated(std::wstring_view piece, std::size_t times) {
  std::wstring text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Numbered short lines joined by the line break, the last followed by `ending`.
std::wstring NumberedLines(std::size_t count, std::wstring_view lineBreak, std::wstring_view ending = L"") {
  std::wstring text;
  for (std::size_t i = 1; i <= count; ++i) {
    if (i > 1) text += lineBreak;
    text += L"Dòng " + std::to_wstring(i);
  }
  return text + std::wstring(ending);
}

std::size_t Letters(std::wstring_view text) {
  const LetterBounds bounds(text);
  std::size_t letters = 0;
  for (std::size_t pos = 0; pos < text.size(); pos = bounds.LetterEnd(pos)) ++letters;
  return letters;
}

// Every way a text breaks a line where the toolkit shows it: a CR LF is one break.
struct LineBreak {
  const char* name;
  std::wstring_view text;
};
constexpr LineBreak kLineBreaks[] = {
    {"LF", L"\n"}, {"CR LF", L"\r\n"}, {"CR", L"\r"}, {"a line separator", L"\u2028"}, {"a paragraph separator", L"\u2029"},
};

std::size_t Lines(std::wstring_view text) {
  std::size_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    if (text[i] == L'\n' || text[i] == L'\r' || text[i] == L'\u2028' || text[i] == L'\u2029') ++lines;
  }
  return lines;
}

struct Case {
  std::string name;
  std::wstring message;
  std::wstring shown;
};

void ExpectShown(const Case& c) {
  SCOPED_TRACE(c.name);
  const std::wstring shown = ws::ShownMessage(c.message);
  EXPECT_TRUE(shown == c.shown) << shown.size() << " characters: " << WideToUtf8(shown.substr(0, 400));
  EXPECT_LE(Letters(shown), ws::kLongestShownMessage);
  EXPECT_LE(Lines(shown), ws::kMostShownLines);
  // What shows is the message's start, whole letters only.
  const std::wstring kept = shown.ends_with(kEllipsis) ? shown.substr(0, shown.size() - 1) : shown;
  EXPECT_TRUE(c.message.starts_with(kept));
  EXPECT_TRUE(LetterBounds(c.message).IsLetterStart(kept.size())) << "a letter cut";
}

TEST(ShownMessageTest, ALongMessageIsCutAfterAWholeWordOrALineAndNeverInsideALetter) {
  const std::wstring words = L"Yêu cầu của quý khách không được chấp nhận vì hồ sơ chưa đầy đủ ";
  std::wstring longMessage;
  while (longMessage.size() < 2000) longMessage += words;
  const std::wstring cutAtWord = longMessage.substr(0, longMessage.rfind(L' ', ws::kLongestShownMessage - 1));
  const std::wstring oneWord(2000, L'x');
  // "hỗ" decomposed: h, o, the circumflex, the tilde; two letters in four characters.
  const std::wstring decomposedHo = L"ho\u0302\u0303";
  const Case cases[] = {
      {"short", L"Mã OTP không đúng", L"Mã OTP không đúng"},
      {"exactly a box", std::wstring(ws::kLongestShownMessage, L'a'), std::wstring(ws::kLongestShownMessage, L'a')},
      {"words", longMessage, cutAtWord + kEllipsis},
      {"one long word", oneWord, oneWord.substr(0, ws::kLongestShownMessage - 1) + kEllipsis},
      {"300 short lines", NumberedLines(300, L"\n"), NumberedLines(ws::kMostShownLines, L"\n", kEllipsis)},
      {"300 short lines ended by CR LF", NumberedLines(300, L"\r\n"),
       NumberedLines(ws::kMostShownLines, L"\r\n", kEllipsis)},
      // The cut by characters fell between "o" and its marks.
      {"a decomposed Vietnamese run", L"x" + Repeated(decomposedHo, 400),
       L"x" + Repeated(decomposedHo, (ws::kLongestShownMessage - 2) / 2) + kEllipsis},
      {"a decomposed Vietnamese text of a box's letters", Repeated(decomposedHo, ws::kLongestShownMessage / 2),
       Repeated(decomposedHo, ws::kLongestShownMessage / 2)},
  };
  for (const Case& c : cases) ExpectShown(c);
}

// A line break counts as a line wherever it stands: after a half form (a virama and a joiner), which
// holds nothing after it, as after any letter.
TEST(ShownMessageTest, ALineBreakAfterAViramaAndAJoinerCountsAsALine) {
  std::vector<Case> cases;
  for (const std::wstring_view joiner : {L"\u200D", L"\u200C"}) {
    const std::string joinerName = joiner == L"\u200D" ? "zero-width joiner" : "zero-width non-joiner";
    const std::wstring halfForm = L"\u0915\u094D" + std::wstring(joiner);
    for (const auto& [breakName, lineBreak] : kLineBreaks) {
      std::wstring fifteen = halfForm;
      for (std::size_t line = 2; line <= ws::kMostShownLines; ++line) fifteen += std::wstring(lineBreak) + halfForm;
      cases.push_back({"299 lines of a virama and a " + joinerName + " by " + breakName,
                       Repeated(halfForm + std::wstring(lineBreak), 299), fifteen + kEllipsis});
    }
  }
  for (const Case& c : cases) ExpectShown(c);
}

// A blank after a Prepend character is part of its letter: the cut after a whole word never parts
// them, nor does dropping the blanks a cut ends with.
TEST(ShownMessageTest, ABlankAfterAPrependCharacterStaysWithIt) {
  // Letters a, b, a blank, U+0600 with the blank after it, c, d: the last blank before the box's end is
  // U+0600's, so the cut falls at the blank before it.
  const std::wstring words = L"ab \u0600 cd";
  const Case cases[] = {
      {"words with a Prepend character before a blank", Repeated(words, 60), Repeated(words, 49) + L"ab" + kEllipsis},
      // No blank parts words: the cut falls after the box's last whole letter.
      {"a run of Prepend characters each before a blank", Repeated(L"m\u00E3\u0600 ", 120),
       Repeated(L"m\u00E3\u0600 ", 99) + L"m\u00E3" + kEllipsis},
      {"16 lines ended by a Prepend character and a blank", Repeated(L"x\u0600 \n", 16),
       Repeated(L"x\u0600 \n", 14) + L"x\u0600 " + kEllipsis},
  };
  for (const Case& c : cases) ExpectShown(c);
}

// A run of letters of several characters each is cut after a whole one, and a box holds as many of
// them as of letters of one character.
TEST(ShownMessageTest, ARunOfLettersOfSeveralCharactersIsCutBetweenThem) {
  for (const test_letters::Sample& sample : test_letters::LettersOfSeveralCharacters()) {
    ExpectShown({std::string("a run of ") + sample.name, L"x" + Repeated(sample.letter, 400),
                 L"x" + Repeated(sample.letter, ws::kLongestShownMessage - 2) + kEllipsis});
    ExpectShown({std::string("a box of ") + sample.name, Repeated(sample.letter, ws::kLongestShownMessage),
                 Repeated(sample.letter, ws::kLongestShownMessage)});
  }
}

// A letter of more characters than any script's ends what shows, however few letters the message has.
TEST(ShownMessageTest, ALetterLongerThanAnyScriptsEndsWhatShows) {
  const std::wstring longestLetter = L"a" + std::wstring(ws::kLongestShownLetter - 1, L'\u0301');
  const std::wstring longerLetter = longestLetter + L'\u0301';
  const std::wstring millionMarks = L"a" + std::wstring(1000000, L'\u0301');
  const Case cases[] = {
      {"a letter of the longest", L"Lỗi " + longestLetter + L" x", L"Lỗi " + longestLetter + L" x"},
      {"a letter longer", L"Lỗi " + longerLetter + L" x", std::wstring(L"Lỗi") + kEllipsis},
      {"a letter with a million marks", L"Lỗi " + millionMarks, std::wstring(L"Lỗi") + kEllipsis},
      {"a message of one such letter", millionMarks, kEllipsis},
      {"a box of the longest letters", Repeated(longestLetter, ws::kLongestShownMessage),
       Repeated(longestLetter, ws::kLongestShownMessage)},
      {"a box of the longest letters and one more", Repeated(longestLetter, ws::kLongestShownMessage + 1),
       Repeated(longestLetter, ws::kLongestShownMessage - 1) + kEllipsis},
  };
  for (const Case& c : cases) ExpectShown(c);
}

// A box holds 15 lines: an ellipsis shows only where a line with something to read is left out, never
// for the line breaks or blanks that end a message.
TEST(ShownMessageTest, AnEllipsisShowsOnlyWhereALineIsLeftOut) {
  std::vector<Case> cases;
  for (const auto& [breakName, lineBreak] : kLineBreaks) {
    for (const std::size_t count : {ws::kMostShownLines - 1, ws::kMostShownLines, ws::kMostShownLines + 1}) {
      const std::wstring shownLines = NumberedLines(std::min(count, ws::kMostShownLines), lineBreak);
      const std::wstring cut = count > ws::kMostShownLines ? kEllipsis : L"";
      const std::string name = std::to_string(count) + " lines by " + breakName;
      const std::wstring lines = NumberedLines(count, lineBreak);
      cases.push_back({name, lines, shownLines + cut});
      // A line break that ends a message of 15 lines starts a line the box has no room for, but one
      // with nothing to read.
      const std::wstring ended = NumberedLines(count, lineBreak, lineBreak);
      cases.push_back({name + ", ended by a line break", ended,
                       count < ws::kMostShownLines ? ended : shownLines + cut});
    }
    const std::wstring fifteen = NumberedLines(ws::kMostShownLines, lineBreak);
    const std::string fifteenBy = std::string("15 lines by ") + breakName;
    cases.push_back({fifteenBy + ", then two line breaks", fifteen + Repeated(lineBreak, 2), fifteen});
    cases.push_back({fifteenBy + ", then blank lines", fifteen + Repeated(std::wstring(lineBreak) + L" \t", 300),
                     fifteen});
    cases.push_back({fifteenBy + ", then blank lines and a word",
                     fifteen + Repeated(lineBreak, 300) + L"Lỗi", fifteen + kEllipsis});
  }
  cases.push_back({"300 empty lines after a word", L"Lỗi" + std::wstring(300, L'\n'), L"Lỗi"});
  for (const Case& c : cases) ExpectShown(c);
}

}  // namespace
