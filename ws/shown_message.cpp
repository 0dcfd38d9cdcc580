#include "ws/shown_message.h"

#include <cwctype>

namespace ws {

std::wstring ShownMessage(std::wstring_view message) {
  if (message.size() <= kLongestShownMessage) return std::wstring(message);
  constexpr wchar_t kEllipsis = L'\u2026';
  // Room for the ellipsis; the cut falls before the word that would not fit whole.
  std::wstring_view kept = message.substr(0, kLongestShownMessage - 1);
  if (!std::iswspace(message[kept.size()])) {
    const std::size_t blank = kept.find_last_of(L" \t\r\n");
    // One word longer than half a box is cut where it must be.
    if (blank != std::wstring_view::npos && blank >= kLongestShownMessage / 2) kept = kept.substr(0, blank);
  }
  while (!kept.empty() && std::iswspace(kept.back())) kept.remove_suffix(1);
  return std::wstring(kept) + kEllipsis;
}

std::wstring ShownMessage(const TokenWsResponse& answer) { return ShownMessage(answer.responseMessage.value_or(std::wstring())); }

}  // namespace ws
