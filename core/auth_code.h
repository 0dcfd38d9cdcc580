#pragma once

#include <string>
#include <string_view>

// The request authentication code every service request carries: the upper-case MD5 of the UTF-8
// text of the token serial, the service account label and the shared service secret (both settings).
std::wstring MakeAuthenticationCode(std::wstring_view tokenSerial);
