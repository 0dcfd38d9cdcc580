#include "ui/resources.h"

#include <wx/image.h>
#include <wx/module.h>
#include <wx/mstream.h>

#include <map>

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

// The images decoded so far, each once per program: a wx image is shared by its copies until one of
// them is changed. They go when the toolkit shuts down, before the display they belong to.
class DecodedImages : public wxModule {
 public:
  bool OnInit() override { return true; }
  void OnExit() override {
    Bitmaps().clear();
    Icons().clear();
  }

  static std::map<int, wxBitmap>& Bitmaps() {
    static std::map<int, wxBitmap> bitmaps;
    return bitmaps;
  }
  static std::map<int, wxIcon>& Icons() {
    static std::map<int, wxIcon> icons;
    return icons;
  }

 private:
  wxDECLARE_DYNAMIC_CLASS(DecodedImages);
};

wxIMPLEMENT_DYNAMIC_CLASS(DecodedImages, wxModule);

}  // namespace

wxBitmap LoadBitmapResource(int id) {
  auto& bitmaps = DecodedImages::Bitmaps();
  if (const auto decoded = bitmaps.find(id); decoded != bitmaps.end()) return decoded->second;
  const wxImage image = LoadImage(res::ImageKind::Bitmap, id);
  if (!image.IsOk()) return wxBitmap();
  return bitmaps.emplace(id, wxBitmap(image)).first->second;
}

wxIcon LoadIconResource(int id) {
  auto& icons = DecodedImages::Icons();
  if (const auto decoded = icons.find(id); decoded != icons.end()) return decoded->second;
  const wxImage image = LoadImage(res::ImageKind::Icon, id);
  if (!image.IsOk()) return wxIcon();
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(image));
  return icons.emplace(id, icon).first->second;
}

}  // namespace ui
