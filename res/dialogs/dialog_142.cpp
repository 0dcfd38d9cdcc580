#include "res/dialog_template.h"

namespace res {

// The web panel: a web view over the picture shown in its place when the page cannot be reached.
const DialogTemplate& DialogTemplate142() {
  static const DialogTemplate t{
      .id = 142,
      .style = WS_CHILD | DS_CONTROL | DS_SETFONT,
      .cx = 282,
      .cy = 175,
      .controls = {
          {.id = 1004, .kind = ControlKind::Custom, .x = 0, .y = 0, .cx = 281, .cy = 174, .hidden = true},
          {.id = 143, .kind = ControlKind::BitmapPicture, .style = SS_CENTER | SS_CENTERIMAGE, .x = 0, .y = 0, .cx = 282, .cy = 175, .langKey = L"840="},
      },
  };
  return t;
}

}  // namespace res
