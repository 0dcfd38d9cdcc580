#pragma once

#include <string_view>

// Addresses that come from the configuration, the service or the language files are only used when
// they are web addresses of the expected scheme (the scheme compared without regard to case).

// "http://..." or "https://..." with something after the scheme.
bool IsWebAddress(std::wstring_view address);

// "https://..." with something after the scheme.
bool IsHttpsAddress(std::wstring_view address);

// "mailto:..." with something after the scheme.
bool IsMailAddress(std::wstring_view address);
