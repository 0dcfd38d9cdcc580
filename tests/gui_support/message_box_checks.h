#pragma once

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <string>
#include <string_view>
#include <vector>

// A service's message as the boxes must show it, whatever path brings it: cut for the box, with "…" at
// the cut, and broken within the box's widest line, a run without blanks too, so that the box stays on
// the screen and shows the whole of the text it was given as written, never a mark apart from its letter.
namespace gui_test {

struct ServiceMessageCase {
  const char* name;
  std::wstring message;
  bool cut;  // longer than a box holds
};

// Long runs without blanks (English, Vietnamese, with its marks apart, of letters of several characters,
// of markup characters), long texts of words in English and Vietnamese, of words with blanks inside
// letters, many short lines (some ending in a virama and a joiner, some parted by Unicode's separators),
// as many lines as a box holds, and short texts.
std::vector<ServiceMessageCase> ServiceMessageCases();

// The box's first child of this kind; a failure when it has none.
template <typename Child>
const Child* FirstChildOf(const wxDialog& box, const char* what) {
  for (const wxWindow* child : box.GetChildren()) {
    if (const auto* found = dynamic_cast<const Child*>(child)) return found;
  }
  ADD_FAILURE() << "no " << what << " in the box";
  return nullptr;
}

// The box's body is no wider than the longest line and lies inside the box, and the box fits the screen.
void ExpectBodyWithinTheBox(const wxDialog& box, const wxWindow& body);

// Lines a text was broken into meet between letters: none starts inside the letter the one before ends
// with (a mark apart from its character, half a flag).
void ExpectLinesMeetBetweenLetters(const std::vector<std::wstring>& lines);

// The notice box (the HTML body) as the screen shows it: the body within the box and the box on the
// screen, every word it draws whole inside the body (no line cut through by its edge) and its lines,
// as the HTML layout sets them, meeting between letters, where it wraps a line too. Its lines as shown
// (with the blank a wrap falls at, as a copy gives it), and whether the cut's "…" is drawn.
struct ShownNotice {
  std::vector<std::wstring> lines;
  bool cutShown = false;
};
ShownNotice CheckNoticeBox(const wxDialog& box);

// Lines broken inside a run, joined again: the text they show.
std::wstring Joined(const std::vector<std::wstring>& lines);

// The text with its own line breaks (LF, CR, CR LF, Unicode's line and paragraph separators) written as
// the joint: what lines split there show joined.
std::wstring WithLineBreaksAs(const std::wstring& text, std::wstring_view joint);

}  // namespace gui_test
