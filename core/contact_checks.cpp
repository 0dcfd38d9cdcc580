#include "core/contact_checks.h"

#include <algorithm>

#include "core/text_helpers.h"

namespace {

bool IsBlankOrControl(wchar_t c) { return c <= L' ' || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0xA0; }

std::wstring_view TrimBlanks(std::wstring_view text) {
  const auto first = text.find_first_not_of(L' ');
  if (first == std::wstring_view::npos) return {};
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

}  // namespace

bool IsContactEmail(std::wstring_view email) {
  const std::wstring_view address = TrimBlanks(email);
  if (std::any_of(address.begin(), address.end(), IsBlankOrControl)) return false;
  // A second "@" or a list separator means more than one address.
  if (address.find_first_of(L",;") != std::wstring_view::npos) return false;
  const auto at = address.find(L'@');
  if (at == 0 || at == std::wstring_view::npos || address.find(L'@', at + 1) != std::wstring_view::npos) return false;
  const std::wstring_view domain = address.substr(at + 1);
  const auto dot = domain.find(L'.');
  return dot != std::wstring_view::npos && dot != 0 && domain.back() != L'.';
}

bool IsContactPhone(std::wstring_view phone) {
  const std::wstring text = RemoveSpaces(phone);
  std::wstring_view digits = text;
  if (!digits.empty() && digits.front() == L'+') digits.remove_prefix(1);
  return digits.size() >= 8 && digits.size() <= 15 &&
         std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}
