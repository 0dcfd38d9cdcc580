#include "res/dialog_template.h"

namespace res {

// The PIN (or code) prompt: a centred label over a centred password entry.
const DialogTemplate& DialogTemplate2025() {
  static const DialogTemplate t{
      .id = 2025,
      .cx = 220,
      .cy = 86,
      .controls = {
          {.id = 2027, .kind = ControlKind::Static, .style = SS_CENTER | SS_CENTERIMAGE, .x = 10, .y = 8, .cx = 200, .cy = 14, .langKey = L"11="},
          {.id = 2026, .kind = ControlKind::Edit, .style = ES_CENTER | ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP, .x = 30, .y = 28, .cx = 160, .cy = 16},
          {.id = 1, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 104, .y = 60, .cx = 50, .cy = 16, .langKey = L"150="},
          {.id = 2, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 160, .y = 60, .cx = 50, .cy = 16, .langKey = L"151="},
      },
  };
  return t;
}

}  // namespace res
