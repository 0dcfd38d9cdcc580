#include "res/dialog_template.h"

namespace res {

// The offline PIN-reset panel: the challenge part above, the unlock part below. The serial and the
// challenge code take the panel's width under their labels, so that the whole code shows.
const DialogTemplate& DialogTemplate162() {
  static const DialogTemplate t{
      .id = 162,
      .style = WS_CHILD | DS_CONTROL | DS_SETFONT,
      .cx = 282,
      .cy = 175,
      .controls = {
          {.id = 173, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 10, .y = 8, .cx = 256, .cy = 14, .langKey = L"26=", .hidden = true},
          {.id = -1, .kind = ControlKind::Picture, .style = SS_ICON, .x = 10, .y = 4, .cx = 21, .cy = 20, .image = 128},
          {.id = 165, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 36, .y = 8, .cx = 230, .cy = 12, .langKey = L"130="},
          {.id = 166, .kind = ControlKind::Static, .style = SS_LEFT, .x = 10, .y = 28, .cx = 256, .cy = 8, .langKey = L"131="},
          {.id = 168, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 10, .y = 38, .cx = 256, .cy = 14},
          {.id = 167, .kind = ControlKind::Static, .style = SS_LEFT, .x = 10, .y = 56, .cx = 256, .cy = 8, .langKey = L"132="},
          {.id = 169, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 10, .y = 66, .cx = 256, .cy = 14},
          {.id = 163, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 186, .y = 84, .cx = 80, .cy = 14, .langKey = L"152="},
          {.id = -1, .kind = ControlKind::Picture, .style = SS_ICON, .x = 10, .y = 102, .cx = 21, .cy = 20, .image = 128},
          {.id = 170, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 36, .y = 106, .cx = 230, .cy = 12, .langKey = L"26="},
          {.id = 171, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 131, .cx = 100, .cy = 8, .langKey = L"134="},
          {.id = 172, .kind = ControlKind::Edit, .style = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, .x = 116, .y = 128, .cx = 150, .cy = 26},
          {.id = 164, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_DISABLED | WS_TABSTOP, .x = 216, .y = 158, .cx = 50, .cy = 14, .langKey = L"153="},
      },
  };
  return t;
}

}  // namespace res
