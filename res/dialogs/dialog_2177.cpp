#include "res/dialog_template.h"

namespace res {

// The terms page: the terms in a web view over the holder's agreement, OK and Cancel.
const DialogTemplate& DialogTemplate2177() {
  static const DialogTemplate t{
      .id = 2177,
      .cx = 400,
      .cy = 300,
      .controls = {
          {.id = 2179, .kind = ControlKind::Custom, .x = 8, .y = 8, .cx = 384, .cy = 248},
          {.id = 2178, .kind = ControlKind::CheckBox, .style = BS_MULTILINE | WS_TABSTOP, .x = 8, .y = 262, .cx = 384, .cy = 10},
          {.id = 1, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_DISABLED | WS_TABSTOP, .x = 286, .y = 278, .cx = 50, .cy = 16, .langKey = L"150="},
          {.id = 2, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 342, .y = 278, .cx = 50, .cy = 16, .langKey = L"151="},
      },
  };
  return t;
}

}  // namespace res
