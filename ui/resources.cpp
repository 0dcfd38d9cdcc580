#include "ui/resources.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include "core/log.h"
#include "res/images.h"

namespace ui {
namespace {

wxImage LoadImage(res::ImageKind kind, int id) {
  const auto bytes = res::FindImage(kind, id);
  if (bytes.empty()) {
    WriteLog("No %s resource %d", kind == res::ImageKind::Bitmap ? "bitmap" : "icon", id);
    return {};
  }
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  return wxImage(stream, wxBITMAP_TYPE_PNG);
}

}  // namespace

wxBitmap LoadBitmapResource(int id) {
  const wxImage image = LoadImage(res::ImageKind::Bitmap, id);
  return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

wxIcon LoadIconResource(int id) {
  const wxImage image = LoadImage(res::ImageKind::Icon, id);
  wxIcon icon;
  if (image.IsOk()) icon.CopyFromBitmap(wxBitmap(image));
  return icon;
}

}  // namespace ui
