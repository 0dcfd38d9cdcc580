#include "ui/font_configuration.h"

#include <pango/pangocairo.h>

namespace ui {

void StartReadingFontConfiguration() {
  // The toolkit takes the same map, the UI thread's default, for its windows and their text.
  pango_cairo_font_map_get_default();
}

}  // namespace ui
