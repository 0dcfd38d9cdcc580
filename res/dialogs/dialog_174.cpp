#include "res/dialog_template.h"

namespace res {

// The forgotten-PIN dialog: step 1 (identity, e-mail, send) above step 2 (code, confirm), in one frame.
const DialogTemplate& DialogTemplate174() {
  static const DialogTemplate t{
      .id = 174,
      .cx = 300,
      .cy = 180,
      .controls = {
          {.id = 2123, .kind = ControlKind::GroupBox, .x = 6, .y = 4, .cx = 288, .cy = 170, .langKey = L"352="},
          {.id = 2124, .kind = ControlKind::Static, .x = 14, .y = 22, .cx = 272, .cy = 8, .langKey = L"353="},
          {.id = 2125, .kind = ControlKind::RadioButton, .style = WS_GROUP | WS_TABSTOP, .x = 150, .y = 36, .cx = 64, .cy = 10, .langKey = L"280="},
          {.id = 2126, .kind = ControlKind::RadioButton, .x = 218, .y = 36, .cx = 68, .cy = 10, .langKey = L"281="},
          {.id = 2127, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 14, .y = 50, .cx = 130, .cy = 18, .langKey = L"231="},
          {.id = 2121, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 150, .y = 52, .cx = 136, .cy = 14},
          {.id = 2128, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 14, .y = 77, .cx = 130, .cy = 8, .langKey = L"195="},
          {.id = 2120, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 150, .y = 74, .cx = 136, .cy = 14},
          {.id = 2129, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 206, .y = 94, .cx = 80, .cy = 14, .langKey = L"356="},
          {.id = 2130, .kind = ControlKind::Static, .x = 14, .y = 118, .cx = 272, .cy = 8, .langKey = L"354="},
          {.id = 2131, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 14, .y = 135, .cx = 130, .cy = 8, .langKey = L"355="},
          {.id = 2122, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_DISABLED | WS_TABSTOP, .x = 150, .y = 132, .cx = 136, .cy = 14},
          {.id = 2132, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_DISABLED | WS_TABSTOP, .x = 206, .y = 152, .cx = 80, .cy = 14, .langKey = L"357="},
      },
  };
  return t;
}

}  // namespace res
