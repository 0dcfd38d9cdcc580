#include "res/dialog_template.h"

namespace res {

// The confirmation of a prepared renewal or subscriber change: the request's facts in a two-column
// list, its key options, the view of the certificate it replaces, Confirm and Cancel.
const DialogTemplate& DialogTemplate175() {
  static const DialogTemplate t{
      .id = 175,
      .cx = 429,
      .cy = 266,
      .controls = {
          {.id = 2141, .kind = ControlKind::Static, .style = SS_CENTER | SS_CENTERIMAGE, .x = 8, .y = 6, .cx = 412, .cy = 14, .langKey = L"190="},
          {.id = 2142, .kind = ControlKind::ListView, .style = LVS_REPORT | WS_BORDER | WS_TABSTOP, .x = 8, .y = 24, .cx = 412, .cy = 166},
          {.id = 1204, .kind = ControlKind::GroupBox, .x = 8, .y = 196, .cx = 412, .cy = 32, .langKey = L"321="},
          {.id = 1186, .kind = ControlKind::CheckBox, .style = WS_TABSTOP, .x = 18, .y = 208, .cx = 180, .cy = 15, .langKey = L"319="},
          {.id = 1196, .kind = ControlKind::CheckBox, .style = WS_TABSTOP, .x = 206, .y = 208, .cx = 208, .cy = 15, .langKey = L"320="},
          {.id = 2144, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 8, .y = 238, .cx = 150, .cy = 20, .langKey = L"817="},
          {.id = 1, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 312, .y = 238, .cx = 50, .cy = 20, .langKey = L"150="},
          {.id = 2, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 370, .y = 238, .cx = 50, .cy = 20, .langKey = L"151="},
      },
  };
  return t;
}

}  // namespace res
