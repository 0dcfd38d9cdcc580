#include "app/sync/hex_color.h"

#include <array>
#include <cctype>
#include <string>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const int lower = std::tolower(static_cast<unsigned char>(c));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

}  // namespace

COLORREF ParseHexColor(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  std::string digits;
  if (text.size() == 3) {
    for (const char c : text) digits.append(2, c);
  } else if (text.size() == 6) {
    digits = text;
  } else {
    return 0;
  }
  std::array<unsigned, 3> channels{};
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const int high = HexDigit(digits[2 * i]);
    const int low = HexDigit(digits[2 * i + 1]);
    if (high < 0 || low < 0) return 0;
    channels[i] = static_cast<unsigned>(high * 16 + low);
  }
  return RGB(channels[0], channels[1], channels[2]);
}
