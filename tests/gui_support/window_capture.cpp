/*
 * Captures what windows show on the screen in two ways. CaptureScreenNow copies a window's client
 * area through wx device contexts into a bitmap. CaptureWindow raises and repaints the window and
 * pumps events for a fixed time before that copy. CaptureWindowWhen retries the copy until a check
 * passes. CaptureAsMapped instead reads the top-level window's pixels from the X server through a
 * connection from OpenDisplay, once the server reports the window viewable. SaveScreenshot writes
 * CaptureWindow's result as a PNG file.
 */
#include "tests/gui_support/window_capture.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>

#include "tests/gui_support/event_pump.h"
#include "tests/support/build_values.h"
#include "tests/support/condition_wait.h"

// Last: the X headers define short macros (None, Status, ...) that other headers must not see.
#include "tests/gui_support/display_connection.h"  // Xlib first, as Xutil needs it
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace gui_test {

namespace {

// Raising the top-level parent keeps other windows from covering the area to be copied. Update
// then paints the area Refresh invalidated at once, rather than on a later idle pass.
void RaiseAndPaint(wxWindow* window) {
  if (wxWindow* top = wxGetTopLevelParent(window)) top->Raise();
  window->Refresh();
  window->Update();
}

// The deleter lets the unique_ptr free the XImage on every return path.
struct DestroyXImage {
  void operator()(XImage* image) const { XDestroyImage(image); }  // a macro of Xlib's
};

// A colour channel of an X image's pixel, from 0 to 255.
unsigned char Channel(unsigned long pixel, unsigned long mask) {
  // A zero mask would make __builtin_ctzl undefined and the division below divide by zero.
  if (mask == 0) return 0;
  const int shift = __builtin_ctzl(mask);
  // Scales the channel to 0..255: for a 5-bit mask 0xF800, shift is 11, a raw 31 gives 255, and a
  // raw 16 gives 16*255/31 = 131.
  return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

}  // namespace

wxImage CaptureAsMapped(wxWindow& window) {
  // gtk_widget_get_window gives null while the widget has no native window yet.
  GdkWindow* native = gtk_widget_get_window(wxGetTopLevelParent(&window)->GetHandle());
  if (!native) return {};
  // Without this flush, the other connection could query the server before it has received the
  // toolkit's requests for this window.
  gdk_display_flush(gdk_window_get_display(native));  // what the toolkit asked of the server reaches it
  const DisplayPtr display = OpenDisplay();
  if (!display) return {};
  // The X id names the same window on the other connection.
  const Window shown = GDK_WINDOW_XID(native);
  XWindowAttributes attributes{};
  // Polls until the server reports the window viewable; when the limit passes, the result is an
  // invalid image.
  if (!testing_support::WaitUntil([&] {
        return XGetWindowAttributes(display.get(), shown, &attributes) != 0 && attributes.map_state == IsViewable;
      })) {
    return {};
  }
  // Reads the whole window in ZPixmap format, all planes; XGetImage gives null on failure.
  const std::unique_ptr<XImage, DestroyXImage> pixels(
      XGetImage(display.get(), shown, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap));
  if (!pixels) return {};
  wxImage image(attributes.width, attributes.height);
  // Each pixel is split through the image's own channel masks, so the conversion follows whatever
  // visual the server uses.
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(pixels.get(), x, y);
      image.SetRGB(x, y, Channel(pixel, pixels->red_mask), Channel(pixel, pixels->green_mask),
                   Channel(pixel, pixels->blue_mask));
    }
  }
  return image;
}

wxImage CaptureScreenNow(wxWindow* window) {
  const wxSize size = window->GetClientSize();
  wxBitmap bitmap(size);
  {
    wxClientDC screen(window);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
  }
  return bitmap.ConvertToImage();
}

wxImage CaptureWindow(wxWindow* window) {
  RaiseAndPaint(window);
  // The fixed 100 ms wait gives the raise and the repaint time to reach the screen; nothing checks
  // that they did.
  PumpEvents(std::chrono::milliseconds(100));
  return CaptureScreenNow(window);
}

wxImage CaptureWindowWhen(wxWindow* window, const std::function<bool(const wxImage&)>& shows) {
  RaiseAndPaint(window);
  wxImage image;
  // Each round takes a fresh capture; if the limit passes, image still holds the last one.
  PumpUntil([&] {
    image = CaptureScreenNow(window);
    return shows(image);
  });
  return image;
}

COLORREF PixelAt(const wxImage& image, int x, int y) {
  return RGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

std::filesystem::path SaveScreenshot(wxWindow* window, const std::string& name) {
  // An environment variable overrides the folder; create_directories without an error_code throws
  // if the folder cannot be made.
  const char* folder = std::getenv("KW_SCREENSHOT_DIR");
  const std::filesystem::path directory = folder ? folder : std::filesystem::path(KW_BUILD_DIR) / "screenshots";
  std::filesystem::create_directories(directory);
  const std::filesystem::path file = directory / (name + ".png");
  CaptureWindow(window).SaveFile(file.string(), wxBITMAP_TYPE_PNG);
  return file;
}

}  // namespace gui_test
