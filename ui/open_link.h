#pragma once

#include <string>

// Opens a link with the desktop's handler (xdg-open, started with an argument vector, no shell).
// Only web addresses (http, https) and mail links (mailto) are opened; anything else is refused and
// logged. Returns whether the handler was started.
namespace ui {

bool IsOpenableLink(const std::wstring& address);

bool OpenLink(const std::wstring& address);

}  // namespace ui
