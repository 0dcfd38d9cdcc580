#include "ui/tree_buttons.h"

#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/module.h>
#include <wx/renderer.h>

#include <gtk/gtk.h>

#include <array>
#include <cstdint>
#include <map>

namespace ui {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// A generic tree centres each button's picture on the button's place and gives the theme a square of
// 9 pixels (at 96 dots an inch) there; the theme draws its button larger than the square, centred on
// it. The picture leaves room for that on every side.
constexpr int kThemeSquare = 9;
constexpr int kRoom = 6;

int Square(const wxWindow& tree) { return tree.FromDIP(kThemeSquare); }
int Side(const wxWindow& tree) { return Square(tree) + 2 * kRoom; }

// The drawn buttons by their pictures' side, closed and open. They go when the toolkit shuts down,
// before the display they belong to.
class DrawnButtons : public wxModule {
 public:
  bool OnInit() override { return true; }
  void OnExit() override { BySide().clear(); }

  static std::map<int, std::array<wxBitmap, 2>>& BySide() {
    static std::map<int, std::array<wxBitmap, 2>> drawn;
    return drawn;
  }

 private:
  wxDECLARE_DYNAMIC_CLASS(DrawnButtons);
};

wxIMPLEMENT_DYNAMIC_CLASS(DrawnButtons, wxModule);

// Cairo's pixels are premultiplied by their alpha; a wx image holds them straight.
unsigned char Straight(std::uint32_t pixel, int shift, unsigned alpha) {
  const unsigned premultiplied = (pixel >> shift) & 0xFF;
  return alpha == 0 ? 0 : static_cast<unsigned char>((premultiplied * 255 + alpha / 2) / alpha);
}

// The theme's button drawn on a transparent picture, as a generic tree would draw it in its place.
wxBitmap DrawButton(wxWindow& tree, int flags) {
  const int side = Side(tree);
  const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side), cairo_surface_destroy);
  {
    const Context context(cairo_create(surface.get()), cairo_destroy);
    wxGCDC dc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(context.get()));
    wxRendererNative::Get().DrawTreeItemButton(&tree, dc, wxRect(kRoom, kRoom, Square(tree), Square(tree)), flags);
  }
  cairo_surface_flush(surface.get());
  wxImage image(side, side);
  image.InitAlpha();
  const unsigned char* pixels = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < side; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + y * stride);
    for (int x = 0; x < side; ++x) {
      const unsigned alpha = row[x] >> 24;
      image.SetRGB(x, y, Straight(row[x], 16, alpha), Straight(row[x], 8, alpha), Straight(row[x], 0, alpha));
      image.SetAlpha(x, y, static_cast<unsigned char>(alpha));
    }
  }
  return wxBitmap(image);
}

std::unique_ptr<wxImageList> ListOf(const wxBitmap& closed, const wxBitmap& open) {
  auto list = std::make_unique<wxImageList>(closed.GetWidth(), closed.GetHeight(), false, 4);
  for (const wxBitmap* picture : {&closed, &closed, &open, &open}) list->Add(*picture);
  return list;
}

}  // namespace

std::unique_ptr<wxImageList> TreeButtonPictures(wxWindow& tree) {
  auto& bySide = DrawnButtons::BySide();
  auto drawn = bySide.find(Side(tree));
  if (drawn == bySide.end()) {
    drawn = bySide.emplace(Side(tree), std::array<wxBitmap, 2>{DrawButton(tree, 0), DrawButton(tree, wxCONTROL_EXPANDED)})
                .first;
  }
  return ListOf(drawn->second[0], drawn->second[1]);
}

}  // namespace ui
