/*
 * Describes a 270 by 112 dialog with the struct's default modal popup style, holding two plain,
 * unmasked entry rows under a title. It is built once, on the first call.
 */
#include "res/dialog_template.h"

namespace res {

// The unlock request: telephone number and e-mail address under a title.
const DialogTemplate& DialogTemplate141() {
  // Labels end at 80 and entries run 86–260, which is the right edge of the title and of the
  // second button (210+50). Each label sits 3 below its 14-unit entry.
  static const DialogTemplate t{
      .id = 141,
      .cx = 270,
      .cy = 112,
      .controls = {
          {.id = 2037, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 10, .y = 8, .cx = 250, .cy = 16, .langKey = L"300="},
          {.id = 1051, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 39, .cx = 70, .cy = 8, .langKey = L"221="},
          {.id = 1055, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 86, .y = 36, .cx = 174, .cy = 14},
          {.id = 1053, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 61, .cx = 70, .cy = 8, .langKey = L"195="},
          {.id = 1058, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 86, .y = 58, .cx = 174, .cy = 14},
          {.id = 1093, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 154, .y = 88, .cx = 50, .cy = 16, .langKey = L"150="},
          {.id = 1098, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 210, .y = 88, .cx = 50, .cy = 16, .langKey = L"151="},
      },
  };
  // Every call returns this one object.
  return t;
}

}  // namespace res
