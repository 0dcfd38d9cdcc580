/*
 * Describes a 282 by 175 child panel that holds two overlapping sets of controls. The PIN set, a
 * masked entry at y 54 with buttons 123 and 124, is visible at creation. The tree 135 and buttons
 * 131 and 133 start hidden. The tree covers y 40 to 144, which runs across the PIN row.
 */
#include "res/dialog_template.h"

namespace res {

// The certificate panel, two views on one template: the PIN log-in (shown) and the certificate tree
// with its buttons (hidden until the log-in).
const DialogTemplate& DialogTemplate126() {
  // Buttons 131 and 133 take exactly the rectangles of 123 and 124, and 127 takes that of 1123, so
  // if both controls of a pair are shown, one is drawn over the other.
  static const DialogTemplate t{
      .id = 126,
      .style = WS_CHILD | DS_CONTROL | DS_SETFONT,
      .cx = 282,
      .cy = 175,
      .controls = {
          {.id = 108, .kind = ControlKind::Picture, .style = SS_BITMAP, .x = 10, .y = 4, .cx = 32, .cy = 30, .image = 2004},
          {.id = 127, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 48, .y = 12, .cx = 218, .cy = 14, .langKey = L"10=", .hidden = true},
          {.id = 1123, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 48, .y = 12, .cx = 218, .cy = 14, .langKey = L"10="},
          {.id = 129, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 57, .cx = 130, .cy = 8, .langKey = L"11="},
          {.id = 130, .kind = ControlKind::Edit, .style = ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP, .x = 146, .y = 54, .cx = 120, .cy = 14},
          {.id = 123, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 160, .y = 150, .cx = 50, .cy = 14, .langKey = L"154="},
          {.id = 124, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 216, .y = 150, .cx = 50, .cy = 14, .langKey = L"151="},
          {.id = 135, .kind = ControlKind::TreeView, .style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, .x = 10, .y = 40, .cx = 256, .cy = 104, .hidden = true},
          {.id = 131, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 160, .y = 150, .cx = 50, .cy = 14, .langKey = L"155=", .hidden = true},
          {.id = 133, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 216, .y = 150, .cx = 50, .cy = 14, .langKey = L"156=", .hidden = true},
      },
  };
  // Each call returns this one static object.
  return t;
}

}  // namespace res
