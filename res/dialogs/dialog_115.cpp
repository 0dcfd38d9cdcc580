/*
 * Describes a 282 by 175 child panel for changing the PIN, the same size as the page host of
 * template 102, with a title, three masked entry rows and two owner-drawn buttons. The static
 * object is built on the first call and returned by reference afterwards.
 */
#include "res/dialog_template.h"

namespace res {

// The PIN change panel.
const DialogTemplate& DialogTemplate115() {
  // 116 and 1110 share one rectangle and one text key, and only 1110 starts visible. Each 8-unit
  // label sits 3 below its 14-unit edit, so their centres match (45+4 = 42+7 = 49). The second
  // button ends at 216+50 = 266, the edits' right edge.
  static const DialogTemplate t{
      .id = 115,
      .style = WS_CHILD | DS_CONTROL | DS_SETFONT,
      .cx = 282,
      .cy = 175,
      .controls = {
          {.id = 116, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 10, .y = 8, .cx = 256, .cy = 14, .langKey = L"6=", .hidden = true},
          {.id = 1110, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 10, .y = 8, .cx = 256, .cy = 14, .langKey = L"6="},
          {.id = 117, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 45, .cx = 100, .cy = 8, .langKey = L"7="},
          {.id = 120, .kind = ControlKind::Edit, .style = ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP, .x = 116, .y = 42, .cx = 150, .cy = 14},
          {.id = 118, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 67, .cx = 100, .cy = 8, .langKey = L"8="},
          {.id = 121, .kind = ControlKind::Edit, .style = ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP, .x = 116, .y = 64, .cx = 150, .cy = 14},
          {.id = 119, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 89, .cx = 100, .cy = 8, .langKey = L"9="},
          {.id = 122, .kind = ControlKind::Edit, .style = ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP, .x = 116, .y = 86, .cx = 150, .cy = 14},
          {.id = 123, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 160, .y = 150, .cx = 50, .cy = 14, .langKey = L"150="},
          {.id = 124, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 216, .y = 150, .cx = 50, .cy = 14, .langKey = L"151="},
      },
  };
  // Every call returns this one static object, so a pointer to it stays valid until the program
  // exits.
  return t;
}

}  // namespace res
