#include "res/dialog_template.h"

namespace res {

// The wait window: one line of text over a progress bar.
const DialogTemplate& DialogTemplate2034() {
  static const DialogTemplate t{
      .id = 2034,
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
      .cx = 318,
      .cy = 49,
      .caption = L"Working",
      .font = {.pointSize = 8, .face = L"MS Sans Serif"},
      .controls = {
          {.id = 2035, .kind = ControlKind::Static, .style = SS_CENTER | SS_NOPREFIX, .x = 6, .y = 7, .cx = 305, .cy = 12},
          {.id = 2036, .kind = ControlKind::Progress, .style = PBS_SMOOTH, .x = 74, .y = 28, .cx = 168, .cy = 16},
      },
  };
  return t;
}

}  // namespace res
