#include "ws/shown_message.h"

#include <cwctype>

#include "core/letters.h"

namespace ws {
namespace {

constexpr std::size_t kNone = std::wstring_view::npos;

bool IsLineBreak(wchar_t c) { return c == L'\n' || c == L'\r'; }

// Where a box's room for the message ends, as positions in it (kNone: the message ends first).
struct Room {
  std::size_t lettersEnd = kNone;   // the start of the box's last letter, which the ellipsis takes
  std::size_t halfLetters = kNone;  // the start of the second half of the box's letters
  std::size_t linesEnd = kNone;     // the line break after the box's last line
};

Room RoomIn(std::wstring_view message) {
  Room room;
  std::size_t letters = 0;
  std::size_t lines = 1;
  for (std::size_t pos = 0; pos < message.size(); pos = LetterEnd(message, pos)) {
    if (letters == kLongestShownMessage / 2) room.halfLetters = pos;
    if (letters == kLongestShownMessage - 1) room.lettersEnd = pos;
    if (letters == kLongestShownMessage) return room;  // one more than a box holds
    ++letters;
    if (!IsLineBreak(message[pos])) continue;
    // "\r\n" is one break, and two letters.
    if (message[pos] == L'\r' && pos + 1 < message.size() && message[pos + 1] == L'\n') continue;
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
  if (std::iswspace(message[kept.size()])) return kept;
  const std::size_t blank = kept.find_last_of(L" \t\r\n");
  if (blank != kNone && room.halfLetters != kNone && blank >= room.halfLetters) kept = kept.substr(0, blank);
  return kept;
}

}  // namespace

std::wstring ShownMessage(std::wstring_view message) {
  const Room room = RoomIn(message);
  std::wstring_view kept;
  if (room.linesEnd != kNone && (room.lettersEnd == kNone || room.linesEnd <= room.lettersEnd)) {
    kept = message.substr(0, room.linesEnd);
  } else if (room.lettersEnd != kNone) {
    kept = CutByLetters(message, room);
  } else {
    return std::wstring(message);
  }
  while (!kept.empty() && std::iswspace(kept.back())) kept.remove_suffix(1);
  constexpr wchar_t kEllipsis = L'\u2026';
  return std::wstring(kept) + kEllipsis;
}

std::wstring ShownMessage(const TokenWsResponse& answer) { return ShownMessage(answer.responseMessage.value_or(std::wstring())); }

}  // namespace ws
