#include "res/dialog_template.h"

namespace res {

// The main window: the banner and the news ticker over the navigation tree and the page host. The tree
// is wide enough for its longest item in either language in the bold title font.
const DialogTemplate& DialogTemplate102() {
  static const DialogTemplate t{
      .id = 102,
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
      .cx = 483,
      .cy = 250,
      .caption = L"ZEL Keyward 1.0",
      .controls = {
          {.id = 105, .kind = ControlKind::BitmapPicture, .x = 0, .y = 0, .cx = 483, .cy = 52},
          {.id = 1005, .kind = ControlKind::Ticker, .style = SS_CENTERIMAGE, .x = 0, .y = 52, .cx = 483, .cy = 23},
          {.id = 2176, .kind = ControlKind::Label, .x = 0, .y = 52, .cx = 483, .cy = 23, .hidden = true},
          {.id = 103, .kind = ControlKind::TreeView,
           .style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_TRACKSELECT |
                    TVS_SINGLEEXPAND | TVS_INFOTIP | WS_TABSTOP,
           .x = 0, .y = 75, .cx = 200, .cy = 175},
          {.id = 104, .kind = ControlKind::Host, .x = 201, .y = 75, .cx = 282, .cy = 175},
      },
  };
  return t;
}

}  // namespace res
