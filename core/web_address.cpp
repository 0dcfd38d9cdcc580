/*
 * Each scheme check compares the lowercased leading characters of an address with a scheme
 * literal.
 */
#include "core/web_address.h"

#include <cwctype>

namespace {

bool HasScheme(std::wstring_view address, std::wstring_view scheme) {
  if (address.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    // Only the address side is lowercased, so every scheme passed here is written in lowercase.
    if (std::towlower(static_cast<wint_t>(address[i])) != static_cast<wint_t>(scheme[i])) return false;
  }
  return true;
}

}  // namespace

bool IsWebAddress(std::wstring_view address) { return HasScheme(address, L"http://") || IsHttpsAddress(address); }

bool IsHttpsAddress(std::wstring_view address) { return HasScheme(address, L"https://"); }

bool IsMailAddress(std::wstring_view address) { return HasScheme(address, L"mailto:"); }
