#include "res/dialog_template.h"

namespace res {

// The request method: the method list (wide enough for its longest method in either language) and the
// authentication code.
const DialogTemplate& DialogTemplate147() {
  static const DialogTemplate t{
      .id = 147,
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
      .cx = 306,
      .cy = 90,
      .controls = {
          {.id = 1176, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 16, .cx = 80, .cy = 8, .langKey = L"311="},
          {.id = 1090, .kind = ControlKind::FlatComboBox, .style = CBS_DROPDOWNLIST | WS_TABSTOP, .x = 96, .y = 10, .cx = 200, .cy = 60},
          {.id = 1178, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 38, .cx = 80, .cy = 8, .langKey = L"314="},
          {.id = 1181, .kind = ControlKind::Edit, .style = ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP, .x = 96, .y = 36, .cx = 200, .cy = 14},
          {.id = 1096, .kind = ControlKind::FlatComboBox, .style = CBS_DROPDOWNLIST | WS_TABSTOP, .x = 96, .y = 36, .cx = 200, .cy = 60, .hidden = true},
          {.id = 1, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 190, .y = 68, .cx = 50, .cy = 16, .langKey = L"150="},
          {.id = 2, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 246, .y = 68, .cx = 50, .cy = 16, .langKey = L"151="},
      },
  };
  return t;
}

}  // namespace res
