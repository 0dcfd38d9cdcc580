#include "tests/gui_support/message_box_checks.h"

#include <wx/display.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>

#include "platform/letter_bounds.h"
#include "tests/support/letter_samples.h"
#include "ui/message_box_window.h"

namespace gui_test {

std::vector<ServiceMessageCase> ServiceMessageCases() {
  std::wstring englishWords;
  while (englishWords.size() < 1000) {
    englishWords += L"The request was not accepted because its documents are incomplete. ";
  }
  std::wstring words;
  while (words.size() < 1000) words += L"Yêu cầu của quý khách không được chấp nhận vì hồ sơ chưa đầy đủ. ";
  std::wstring vietnameseRun;
  while (vietnameseRun.size() < 5000) vietnameseRun += L"Dịchvụkhôngchấpnhậnyêucầu";
  // The same words with their marks apart from their letters, as some systems write them.
  std::wstring marksApart;
  while (marksApart.size() < 5000) marksApart += L"Di\u0323chvu\u0323kho\u0302ngcha\u0302\u0301pnha\u0302\u0323n";
  // Letters of several characters each, which a break must leave whole: every seventh doubled, so that
  // the lines do not all start with the same letter.
  const std::vector<test_letters::Sample> samples = test_letters::LettersOfSeveralCharacters();
  std::wstring lettersRun;
  for (std::size_t i = 0; lettersRun.size() < 5000; ++i) {
    lettersRun += samples[i % samples.size()].letter;
    if (i % 7 == 0) lettersRun += samples[i % samples.size()].letter;
  }
  // Characters that the HTML body writes as entities, which a break must leave whole.
  std::wstring markupRun;
  while (markupRun.size() < 5000) markupRun += L"R&D<b>\"Lỗi'";
  // Many short lines: a box of a few hundred characters would be taller than the screen.
  std::wstring shortLines;
  for (int line = 1; line <= 300; ++line) shortLines += std::to_wstring(line) + L"\n";
  // As many lines as a box holds, the last ended by a line break: nothing to read is left out.
  std::wstring boxOfLines;
  for (int line = 1; line <= 15; ++line) boxOfLines += L"Dòng " + std::to_wstring(line) + L"\n";
  // Lines that end in a half form (a virama and a joiner), and lines by Unicode's separators: each line
  // break counts as any other.
  std::wstring halfFormLines;
  std::wstring separatedLines;
  for (int line = 1; line <= 299; ++line) {
    halfFormLines += L"\u0915\u094D\u200D\n";
    separatedLines += std::to_wstring(line) + (line % 2 == 0 ? L"\u2028" : L"\u2029");
  }
  // Words with blanks that are parts of letters, which no break may part from them: the blank after a
  // Prepend character, and a blank with a mark on it.
  std::wstring prependWords;
  while (prependWords.size() < 1000) prependWords += L"Số \u0600 2024 ";
  std::wstring markedBlanks;
  for (int i = 1; markedBlanks.size() < 1000; ++i) markedBlanks += L"Dấu \u0301chữ " + std::to_wstring(i) + L" ";
  return {
      {"a run of X", std::wstring(5000, L'X'), true},
      {"a Vietnamese run", vietnameseRun, true},
      {"a Vietnamese run with its marks apart", marksApart, true},
      {"a run of letters of several characters", lettersRun, true},
      {"a run of markup characters", markupRun, true},
      {"English words", englishWords, true},
      {"Vietnamese words", words, true},
      {"300 short lines", shortLines, true},
      {"299 lines ending in a virama and a joiner", halfFormLines, true},
      {"299 lines by line and paragraph separators", separatedLines, true},
      {"words with a Prepend character before a blank", prependWords, true},
      {"words with a mark on a blank", markedBlanks, true},
      {"a box of lines ended by a line break", boxOfLines, false},
      {"a short message", L"Mã OTP không đúng", false},
      {"an ampersand", L"Lỗi R&D: hồ sơ <b>chưa</b> đủ", false},
  };
}

void ExpectBodyWithinTheBox(const wxDialog& box, const wxWindow& body) {
  const wxRect screen = wxDisplay(&box).GetClientArea();
  EXPECT_LE(body.GetSize().x, ui::MessageBoxWindow::kLongestLineWidth);
  EXPECT_TRUE(wxRect(box.GetClientSize()).Contains(body.GetRect())) << body.GetRect().GetRight() << ","
                                                                    << body.GetRect().GetBottom();
  EXPECT_LE(box.GetSize().x, screen.width);
  EXPECT_LE(box.GetSize().y, screen.height);
}

void ExpectLinesMeetBetweenLetters(const std::vector<std::wstring>& lines) {
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_TRUE(LetterBounds(lines[i - 1] + lines[i]).IsLetterStart(lines[i - 1].size()))
        << "line " << i << " starts inside a letter";
  }
}

ShownNotice CheckNoticeBox(const wxDialog& box) {
  ShownNotice shown;
  const auto* html = FirstChildOf<wxHtmlWindow>(box, "HTML body");
  if (!html) return shown;
  ExpectBodyWithinTheBox(box, *html);
  const wxHtmlContainerCell* page = html->GetInternalRepresentation();
  const wxRect shownArea(html->GetClientSize());
  // The lines as the layout sets them: a new one wherever a word starts left of where the one before
  // ends, at a "<br>" (a new paragraph) or where the layout wraps the paragraph at the blank its word
  // ends with. That blank, which the wrap takes, is left out of the lines whose letters are checked.
  std::vector<std::wstring> drawnLines;
  const wxHtmlWordCell* previous = nullptr;
  int previousEnd = 0;
  for (wxHtmlTerminalCellsInterator cell(page->GetFirstTerminal(), page->GetLastTerminal()); cell; ++cell) {
    const auto* word = dynamic_cast<const wxHtmlWordCell*>(*cell);
    if (!word) continue;
    const wxRect drawn(word->GetAbsPos(page), wxSize(word->GetWidth(), word->GetHeight()));
    const std::wstring text = word->ConvertToText(nullptr).ToStdWstring();
    EXPECT_TRUE(shownArea.Contains(drawn)) << drawn.GetRight() << "," << drawn.GetBottom() << " " << text;
    shown.cutShown = shown.cutShown || text.find(L'\u2026') != std::wstring::npos;
    if (!previous || drawn.x < previousEnd) {
      const bool wrapped = previous && previous->GetParent() == word->GetParent();
      if (wrapped && drawnLines.back().ends_with(L' ')) drawnLines.back().pop_back();
      shown.lines.emplace_back();
      drawnLines.emplace_back();
    }
    shown.lines.back() += text;
    drawnLines.back() += text;
    previous = word;
    previousEnd = drawn.GetRight() + 1;
  }
  ExpectLinesMeetBetweenLetters(drawnLines);
  return shown;
}

std::wstring WithLineBreaksAs(const std::wstring& text, std::wstring_view joint) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    if (text[i] == L'\n' || text[i] == L'\r' || text[i] == L'\u2028' || text[i] == L'\u2029') {
      out += joint;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::wstring Joined(const std::vector<std::wstring>& lines) {
  std::wstring text;
  for (const std::wstring& line : lines) text += line;
  return text;
}

}  // namespace gui_test
