#pragma once

#include <wx/image.h>
#include <wx/window.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ui/win_types.h"

// What a window shows on the screen, for pixel checks and for screenshots to review.
namespace gui_test {

// The client area of a window as the screen shows it (its top-level window raised and painted first).
wxImage CaptureWindow(wxWindow* window);

// The client area of a window as the screen shows it at this moment, nothing painted first.
wxImage CaptureScreenNow(wxWindow* window);

// The same as CaptureWindow, taken again and again until the capture shows what is awaited (a frame the toolkit has still
// to draw) or the wait's limit passes: the last capture.
wxImage CaptureWindowWhen(wxWindow* window, const std::function<bool(const wxImage&)>& shows);

// The pixels of the window's top-level window as the X server shows them once it has made that window
// viewable (under a window manager, once the manager has mapped it), read through a display connection
// of the test's own while the toolkit handles no event, so that nothing the program draws is in them:
// what the server shows of the window by itself. An invalid image when the window did not become
// viewable within the condition limit.
wxImage CaptureAsMapped(wxWindow& window);

// A pixel of an image as a colour value.
COLORREF PixelAt(const wxImage& image, int x, int y);

// Saves the window as <build>/screenshots/<name>.png (or under $KW_SCREENSHOT_DIR); the file's path.
std::filesystem::path SaveScreenshot(wxWindow* window, const std::string& name);

}  // namespace gui_test
