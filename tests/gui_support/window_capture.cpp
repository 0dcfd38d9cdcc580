#include "tests/gui_support/window_capture.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/toplevel.h>

#include <cstdlib>

#include "tests/gui_support/event_pump.h"
#include "tests/support/build_values.h"

namespace gui_test {

namespace {

void RaiseAndPaint(wxWindow* window) {
  if (wxWindow* top = wxGetTopLevelParent(window)) top->Raise();
  window->Refresh();
  window->Update();
}

}  // namespace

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
  PumpEvents(std::chrono::milliseconds(100));
  return CaptureScreenNow(window);
}

wxImage CaptureWindowWhen(wxWindow* window, const std::function<bool(const wxImage&)>& shows) {
  RaiseAndPaint(window);
  wxImage image;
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
  const char* folder = std::getenv("KW_SCREENSHOT_DIR");
  const std::filesystem::path directory = folder ? folder : std::filesystem::path(KW_BUILD_DIR) / "screenshots";
  std::filesystem::create_directories(directory);
  const std::filesystem::path file = directory / (name + ".png");
  CaptureWindow(window).SaveFile(file.string(), wxBITMAP_TYPE_PNG);
  return file;
}

}  // namespace gui_test
