#include "res/dialog_template.h"

namespace res {

// The self-update page: the updater's size, the check's status, a progress bar, Update, Stop, Cancel.
const DialogTemplate& DialogTemplate150() {
  static const DialogTemplate t{
      .id = 150,
      .style = WS_CHILD | DS_CONTROL | DS_SETFONT,
      .cx = 282,
      .cy = 175,
      .controls = {
          {.id = 1121, .kind = ControlKind::Static, .x = 10, .y = 5, .cx = 262, .cy = 12, .langKey = L"16="},
          {.id = 151, .kind = ControlKind::Static, .x = 10, .y = 20, .cx = 262, .cy = 12, .langKey = L"16=", .hidden = true},
          {.id = 154, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 45, .cx = 70, .cy = 10, .langKey = L"17="},
          {.id = 158, .kind = ControlKind::Static, .x = 86, .y = 45, .cx = 186, .cy = 10, .langKey = L"21="},
          {.id = 155, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 63, .cx = 70, .cy = 10, .langKey = L"18="},
          {.id = 159, .kind = ControlKind::Static, .x = 86, .y = 63, .cx = 186, .cy = 20, .langKey = L"19="},
          {.id = 156, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 89, .cx = 70, .cy = 10, .langKey = L"20="},
          {.id = 160, .kind = ControlKind::Progress, .x = 86, .y = 88, .cx = 186, .cy = 10},
          {.id = 153, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW, .x = 50, .y = 130, .cx = 56, .cy = 15, .langKey = L"157="},
          {.id = 157, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW, .x = 113, .y = 130, .cx = 56, .cy = 15, .langKey = L"158="},
          {.id = 124, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW, .x = 176, .y = 130, .cx = 56, .cy = 15, .langKey = L"151="},
      },
  };
  return t;
}

}  // namespace res
