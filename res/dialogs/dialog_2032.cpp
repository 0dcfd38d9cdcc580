#include "res/dialog_template.h"

namespace res {

// The renewal prompt for an expiring certificate: the prompt text over the user PIN and OK. It has a
// system menu but no caption.
const DialogTemplate& DialogTemplate2032() {
  static const DialogTemplate t{
      .id = 2032,
      .style = WS_POPUP | WS_SYSMENU | DS_CENTER | DS_SETFONT,
      .cx = 338,
      .cy = 131,
      .controls = {
          {.id = 2033, .kind = ControlKind::Static, .style = SS_CENTER, .x = 10, .y = 10, .cx = 318, .cy = 60},
          {.id = 2027, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 40, .y = 84, .cx = 96, .cy = 10, .langKey = L"35="},
          {.id = 2026, .kind = ControlKind::Edit, .style = ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP, .x = 142, .y = 81, .cx = 130, .cy = 15},
          {.id = 1, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 278, .y = 107, .cx = 50, .cy = 16, .langKey = L"150="},
      },
  };
  return t;
}

}  // namespace res
