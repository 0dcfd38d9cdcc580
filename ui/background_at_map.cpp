#include "ui/background_at_map.h"

#include <gtk/gtk.h>

namespace ui {
namespace {

void FillWithBackground(wxTopLevelWindow& window) {
  GdkWindow* native = gtk_widget_get_window(window.GetHandle());
  if (!native) return;
  const wxColour colour = window.GetBackgroundColour();
  const GdkRGBA background{colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0, 1.0};
  // Deprecated with GDK 3.22 in favour of drawing each frame, which the toolkit does; only a background of
  // the native window is there at the map, before any frame.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(native, &background);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace

void FillWithBackgroundAtMap(wxTopLevelWindow& window) {
  window.Bind(wxEVT_CREATE, [&window](wxWindowCreateEvent& event) {
    if (event.GetWindow() == &window) FillWithBackground(window);
    event.Skip();
  });
}

}  // namespace ui
