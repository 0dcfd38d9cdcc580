#include "res/dialog_template.h"

namespace res {

// The main window: the banner and the news ticker over the navigation tree and the page host.
const DialogTemplate& DialogTemplate102() {
  static const DialogTemplate t{
      .id = 102,
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
      .cx = 454,
      .cy = 250,
      .caption = L"ZEL Keyward 1.0",
      .controls = {
          {.id = 105, .kind = ControlKind::BitmapPicture, .x = 0, .y = 0, .cx = 455, .cy = 52},
          {.id = 1005, .kind = ControlKind::Ticker, .style = SS_CENTERIMAGE, .x = 0, .y = 52, .cx = 455, .cy = 23},
          {.id = 2176, .kind = ControlKind::Label, .x = 0, .y = 52, .cx = 455, .cy = 23, .hidden = true},
          {.id = 103, .kind = ControlKind::TreeView,
           .style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_TRACKSELECT |
                    TVS_SINGLEEXPAND | TVS_INFOTIP | WS_TABSTOP,
           .x = 0, .y = 75, .cx = 172, .cy = 175},
          {.id = 104, .kind = ControlKind::Host, .x = 173, .y = 75, .cx = 282, .cy = 175},
      },
  };
  return t;
}

}  // namespace res
