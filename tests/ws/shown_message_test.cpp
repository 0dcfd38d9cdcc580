// What a message box shows of a service's text: the whole text when a box holds it, else its start, cut
// by letters after a whole word or by lines at a line's end, never inside a letter, with "…" at the cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/letters.h"
#include "platform/text_convert.h"
#include "ws/shown_message.h"

namespace {

std::wstring Repeated(std::wstring_view piece, std::size_t times) {
  std::wstring text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Numbered short lines, each ended by the line break.
std::wstring NumberedLines(std::size_t count, std::wstring_view lineBreak) {
  std::wstring text;
  for (std::size_t i = 1; i <= count; ++i) text += L"Dòng " + std::to_wstring(i) + std::wstring(lineBreak);
  return text;
}

std::size_t Letters(std::wstring_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(text, [](wchar_t c) { return !IsCombiningMark(c); }));
}

std::size_t Lines(std::wstring_view text) {
  std::size_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    if (text[i] == L'\n' || text[i] == L'\r') ++lines;
  }
  return lines;
}

TEST(ShownMessageTest, ALongMessageIsCutAfterAWholeWordOrALineAndNeverInsideALetter) {
  constexpr wchar_t kEllipsis[] = L"\u2026";
  const std::wstring words = L"Yêu cầu của quý khách không được chấp nhận vì hồ sơ chưa đầy đủ ";
  std::wstring longMessage;
  while (longMessage.size() < 2000) longMessage += words;
  const std::wstring cutAtWord = longMessage.substr(0, longMessage.rfind(L' ', ws::kLongestShownMessage - 1));
  const std::wstring oneWord(2000, L'x');
  // "hỗ" decomposed: h, o, the circumflex, the tilde; two letters in four characters.
  const std::wstring decomposedHo = L"ho\u0302\u0303";
  const std::wstring fifteenLines = NumberedLines(ws::kMostShownLines, L"\n");
  const std::wstring fifteenLinesShown = fifteenLines.substr(0, fifteenLines.size() - 1) + kEllipsis;
  const std::wstring fifteenLinesCrLf = NumberedLines(ws::kMostShownLines, L"\r\n");
  struct Case {
    const char* name;
    std::wstring message;
    std::wstring shown;
  };
  const Case cases[] = {
      {"short", L"Mã OTP không đúng", L"Mã OTP không đúng"},
      {"exactly a box", std::wstring(ws::kLongestShownMessage, L'a'), std::wstring(ws::kLongestShownMessage, L'a')},
      {"words", longMessage, cutAtWord + kEllipsis},
      {"one long word", oneWord, oneWord.substr(0, ws::kLongestShownMessage - 1) + kEllipsis},
      {"as many lines as a box holds", fifteenLines.substr(0, fifteenLines.size() - 1),
       fifteenLines.substr(0, fifteenLines.size() - 1)},
      {"300 short lines", NumberedLines(300, L"\n"), fifteenLinesShown},
      {"300 short lines ended by CR LF", NumberedLines(300, L"\r\n"),
       fifteenLinesCrLf.substr(0, fifteenLinesCrLf.size() - 2) + kEllipsis},
      {"300 empty lines after a word", L"Lỗi" + std::wstring(300, L'\n'), std::wstring(L"Lỗi") + kEllipsis},
      // The cut by characters fell between "o" and its marks.
      {"a decomposed Vietnamese run", L"x" + Repeated(decomposedHo, 400),
       L"x" + Repeated(decomposedHo, (ws::kLongestShownMessage - 2) / 2) + kEllipsis},
      {"a decomposed Vietnamese text of a box's letters", Repeated(decomposedHo, ws::kLongestShownMessage / 2),
       Repeated(decomposedHo, ws::kLongestShownMessage / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring shown = ws::ShownMessage(c.message);
    EXPECT_TRUE(shown == c.shown) << WideToUtf8(shown);
    EXPECT_LE(Letters(shown), ws::kLongestShownMessage);
    EXPECT_LE(Lines(shown), ws::kMostShownLines);
    // What shows is the message's start, whole letters only.
    const std::wstring kept = shown.ends_with(kEllipsis) ? shown.substr(0, shown.size() - 1) : shown;
    EXPECT_TRUE(c.message.starts_with(kept));
    EXPECT_FALSE(kept.size() < c.message.size() && IsCombiningMark(c.message[kept.size()])) << "a letter cut";
  }
}

}  // namespace
