#include "res/dialog_template.h"

namespace res {

// The About box: the program's icon, its name with the version, a notice line and OK.
const DialogTemplate& DialogTemplate100() {
  static const DialogTemplate t{
      .id = 100,
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
      .cx = 231,
      .cy = 78,
      .controls = {
          {.id = -1, .kind = ControlKind::Picture, .style = SS_ICON, .x = 11, .y = 14, .cx = 21, .cy = 20, .image = 128},
          {.id = 1002, .kind = ControlKind::Static, .x = 40, .y = 10, .cx = 184, .cy = 14},
          {.id = 1003, .kind = ControlKind::Static, .x = 40, .y = 28, .cx = 184, .cy = 24},
          {.id = 1, .kind = ControlKind::PushButton, .style = BS_DEFPUSHBUTTON | WS_TABSTOP, .x = 174, .y = 57, .cx = 50, .cy = 14, .langKey = L"150="},
      },
  };
  return t;
}

}  // namespace res
