#include "ws/shown_message.h"

#include <algorithm>
#include <cwctype>

#include "platform/letter_bounds.h"

namespace ws {
namespace {

constexpr std::size_t kNone = std::wstring_view::npos;

bool IsLineBreak(wchar_t c) { return c == L'\n' || c == L'\r'; }

bool IsBlank(wchar_t c) { return std::iswspace(c) != 0; }

// Where a box's room for the message ends, as positions in it (kNone: the message ends first).
struct Room {
  std::size_t lettersEnd = kNone;   // the start of the box's last letter, which the ellipsis takes
  std::size_t halfLetters = kNone;  // the start of the second half of the box's letters
  std::size_t linesEnd = kNone;     // the line break after the box's last line
};

Room RoomIn(std::wstring_view message) {
  const LetterBounds bounds(message);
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

// The kept part, cut by letters: before the word that would not fit whole, unless that word alone is
// longer than half a box.
std::wstring_view CutByLetters(std::wstring_view message, const Room& room) {
  std::wstring_view kept = message.substr(0, room.lettersEnd);
  if (IsBlank(message[kept.size()])) return kept;
  const std::size_t blank = kept.find_last_of(L" \t\r\n");
  if (blank != kNone && room.halfLetters != kNone && blank >= room.halfLetters) kept = kept.substr(0, blank);
  return kept;
}

}  // namespace

std::wstring ShownMessage(std::wstring_view message) {
  // A box's letters, none longer than its bound, take no more characters than this: its cut falls
  // within them, and the character after tells whether the last of them ends there. So the letters
  // are found in this much of a message however long, and none that runs on past it is taken as whole.
  const std::wstring_view examined = message.substr(0, kLongestShownMessage * kLongestShownLetter + 1);
  const Room room = RoomIn(examined);
  std::wstring_view kept;
  if (room.linesEnd != kNone && (room.lettersEnd == kNone || room.linesEnd <= room.lettersEnd)) {
    kept = message.substr(0, room.linesEnd);
  } else if (room.lettersEnd != kNone) {
    kept = CutByLetters(message, room);
  } else {
    return std::wstring(message);
  }
  while (!kept.empty() && IsBlank(kept.back())) kept.remove_suffix(1);
  // Only blanks and line breaks left out: nothing the holder would read is missing.
  if (std::ranges::all_of(message.substr(kept.size()), IsBlank)) return std::wstring(kept);
  constexpr wchar_t kEllipsis = L'\u2026';
  return std::wstring(kept) + kEllipsis;
}

std::wstring ShownMessage(const TokenWsResponse& answer) { return ShownMessage(answer.responseMessage.value_or(std::wstring())); }

}  // namespace ws
