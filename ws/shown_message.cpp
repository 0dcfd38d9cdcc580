#include "ws/shown_message.h"

#include <algorithm>
#include <cwctype>

#include "platform/letter_bounds.h"
#include "platform/text_lines.h"

namespace ws {
namespace {

constexpr std::size_t kNone = std::wstring_view::npos;

bool IsBlank(wchar_t c) { return std::iswspace(c) != 0 || IsLineBreak(c); }

// Where a box's room for the message ends, as positions in it (kNone: the message ends first).
struct Room {
  std::size_t lettersEnd = kNone;   // the start of the box's last letter, which the ellipsis takes
  std::size_t halfLetters = kNone;  // the start of the second half of the box's letters
  std::size_t linesEnd = kNone;     // the line break after the box's last line
};

Room RoomIn(std::wstring_view message, const LetterBounds& bounds) {
  Room room;
  std::size_t letters = 0;
  std::size_t lines = 1;
  for (std::size_t pos = 0, end = 0; pos < message.size(); pos = end) {
    end = bounds.LetterEnd(pos);
    if (letters == kLongestShownMessage / 2) room.halfLetters = pos;
    if (letters == kLongestShownMessage - 1) room.lettersEnd = pos;
    if (letters == kLongestShownMessage) return room;  // one more than a box holds
    if (end - pos > kLongestShownLetter) {
      room.lettersEnd = pos;  // no script's letter: the box ends before it
      return room;
    }
    ++letters;
    // A CR LF is one letter, and one line break.
    if (!IsLineBreak(message[pos])) continue;
    if (lines == kMostShownLines) {
      room.linesEnd = pos;
      return room;
    }
    ++lines;
  }
  room.lettersEnd = kNone;  // the whole message fits
  return room;
}

// Where the kept part's last letter that starts with a blank starts (kNone: none). A blank inside a
// letter (after a Prepend character, which holds it) parts no words.
std::size_t LastBlankLetter(std::wstring_view kept, const LetterBounds& bounds) {
  for (std::size_t pos = kept.size(); pos > 0;) {
    pos = bounds.LetterStart(pos - 1);
    if (IsBlank(kept[pos])) return pos;
  }
  return kNone;
}

// The kept part, cut by letters: before the word that would not fit whole, unless that word alone is
// longer than half a box.
std::wstring_view CutByLetters(std::wstring_view message, const Room& room, const LetterBounds& bounds) {
  std::wstring_view kept = message.substr(0, room.lettersEnd);
  if (IsBlank(message[kept.size()])) return kept;
  const std::size_t blank = LastBlankLetter(kept, bounds);
  if (blank != kNone && room.halfLetters != kNone && blank >= room.halfLetters) kept = kept.substr(0, blank);
  return kept;
}

// The kept part without the letters of blanks and line breaks it ends with; a letter that has a blank
// in it and more (a Prepend character and the blank after it) stays whole.
std::wstring_view WithoutEndingBlanks(std::wstring_view kept, const LetterBounds& bounds) {
  while (!kept.empty()) {
    const std::size_t lastLetter = bounds.LetterStart(kept.size() - 1);
    if (!std::ranges::all_of(kept.substr(lastLetter), IsBlank)) break;
    kept = kept.substr(0, lastLetter);
  }
  return kept;
}

}  // namespace

std::wstring ShownMessage(std::wstring_view message) {
  // A box's letters, none longer than its bound, take no more characters than this: its cut falls
  // within them, and the character after tells whether the last of them ends there. So the letters
  // are found in this much of a message however long, and none that runs on past it is taken as whole.
  const std::wstring_view examined = message.substr(0, kLongestShownMessage * kLongestShownLetter + 1);
  const LetterBounds bounds(examined);
  const Room room = RoomIn(examined, bounds);
  std::wstring_view kept;
  if (room.linesEnd != kNone && (room.lettersEnd == kNone || room.linesEnd <= room.lettersEnd)) {
    kept = message.substr(0, room.linesEnd);
  } else if (room.lettersEnd != kNone) {
    kept = CutByLetters(message, room, bounds);
  } else {
    return std::wstring(message);
  }
  kept = WithoutEndingBlanks(kept, bounds);
  // Only blanks and line breaks left out: nothing the holder would read is missing.
  if (std::ranges::all_of(message.substr(kept.size()), IsBlank)) return std::wstring(kept);
  constexpr wchar_t kEllipsis = L'\u2026';
  return std::wstring(kept) + kEllipsis;
}

std::wstring ShownMessage(const TokenWsResponse& answer) { return ShownMessage(answer.responseMessage.value_or(std::wstring())); }

}  // namespace ws
