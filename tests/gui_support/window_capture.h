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

// A pixel of an image as a colour value.
COLORREF PixelAt(const wxImage& image, int x, int y);

// Saves the window as <build>/screenshots/<name>.png (or under $KW_SCREENSHOT_DIR); the file's path.
std::filesystem::path SaveScreenshot(wxWindow* window, const std::string& name);

}  // namespace gui_test
