/*
 * Describes the subscriber form as a 500 by 428 dialog with an empty caption. Because no style is
 * given, it takes the struct's default style: popup, caption, system menu, modal frame and set
 * font. Three sorted drop-down lists sit at the top and two more sit inside side-by-side group
 * boxes. Below them come eleven bordered entry rows, a check box and two owner-drawn buttons.
 * Labels without a langKey, such as 1084 and 1073, start with the empty default text. The object
 * is built once, on the first call, and every later call returns that same object.
 */
#include "res/dialog_template.h"

namespace res {

// The subscriber form of a new certificate: customer type, profile, province, the nine subscriber rows,
// the contract telephone and e-mail, and the key-backup choice.
const DialogTemplate& DialogTemplate1230() {
  // Designated initializers must follow the declaration order of the struct's fields, so
  // reordering a field breaks the build, and any field left out keeps its default. Labels end at
  // 24+162 = 186, and the fields start 8 later at 194 and run 286 wide to 480. Entry rows step 20
  // from 144 to 344, with each label 3 lower than its 14-unit edit; combo labels sit 6 below the
  // top of their list. The group boxes span 22–244 and 256–478. Their lists 1229 and 1231 come
  // last in the array even though they lie at y 111, inside the boxes.
  static const DialogTemplate t{
      .id = 1230,
      .cx = 500,
      .cy = 428,
      .controls = {
          {.id = -1, .kind = ControlKind::Picture, .style = SS_BITMAP | SS_CENTERIMAGE, .x = 6, .y = 8, .cx = 18, .cy = 18, .image = 2008},
          {.id = 1241, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 25, .y = 8, .cx = 224, .cy = 18},
          {.id = 1235, .kind = ControlKind::FlatComboBox, .style = CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, .x = 194, .y = 30, .cx = 286, .cy = 51},
          {.id = 1097, .kind = ControlKind::FlatComboBox, .style = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, .x = 194, .y = 53, .cx = 286, .cy = 54},
          {.id = 1088, .kind = ControlKind::FlatComboBox, .style = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, .x = 194, .y = 76, .cx = 286, .cy = 282},
          {.id = 1039, .kind = ControlKind::GroupBox, .style = BS_CENTER, .x = 22, .y = 100, .cx = 222, .cy = 36, .langKey = L"280="},
          {.id = 1041, .kind = ControlKind::GroupBox, .style = BS_CENTER, .x = 256, .y = 100, .cx = 222, .cy = 36, .langKey = L"281="},
          {.id = 1062, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .x = 194, .y = 144, .cx = 286, .cy = 14},
          {.id = 1063, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .x = 194, .y = 164, .cx = 286, .cy = 14},
          {.id = 1065, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .x = 194, .y = 184, .cx = 286, .cy = 14},
          {.id = 1203, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .x = 194, .y = 204, .cx = 286, .cy = 14},
          {.id = 1067, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .x = 194, .y = 224, .cx = 286, .cy = 14},
          {.id = 1022, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .x = 194, .y = 244, .cx = 286, .cy = 14},
          {.id = 1069, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .x = 194, .y = 264, .cx = 286, .cy = 14},
          {.id = 1071, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .x = 194, .y = 284, .cx = 286, .cy = 14},
          {.id = 1213, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .x = 194, .y = 304, .cx = 286, .cy = 14},
          {.id = 1101, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .x = 194, .y = 324, .cx = 286, .cy = 14},
          {.id = 1216, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .x = 194, .y = 344, .cx = 286, .cy = 14},
          {.id = 1237, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 366, .y = 400, .cx = 50, .cy = 20, .langKey = L"150="},
          {.id = 1240, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 428, .y = 400, .cx = 50, .cy = 20, .langKey = L"151="},
          {.id = 1025, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 36, .cx = 162, .cy = 8, .langKey = L"240="},
          {.id = 1085, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 59, .cx = 162, .cy = 8, .langKey = L"194="},
          {.id = 1084, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 82, .cx = 162, .cy = 8},
          {.id = 1073, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 147, .cx = 162, .cy = 8},
          {.id = 1074, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 167, .cx = 162, .cy = 8},
          {.id = 1076, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 187, .cx = 162, .cy = 8, .langKey = L"329="},
          {.id = 1152, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 207, .cx = 162, .cy = 8},
          {.id = 1078, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 227, .cx = 162, .cy = 8, .langKey = L"195="},
          {.id = 1029, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 247, .cx = 162, .cy = 8, .langKey = L"221="},
          {.id = 1080, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 267, .cx = 162, .cy = 8, .langKey = L"234="},
          {.id = 1082, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 287, .cx = 162, .cy = 8},
          {.id = 1171, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 307, .cx = 162, .cy = 8},
          {.id = 1094, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 327, .cx = 162, .cy = 8},
          {.id = 1175, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 347, .cx = 162, .cy = 8},
          {.id = 1185, .kind = ControlKind::CheckBox, .style = WS_TABSTOP, .x = 194, .y = 364, .cx = 286, .cy = 10, .langKey = L"320="},
          {.id = 1229, .kind = ControlKind::ComboBox, .style = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, .x = 26, .y = 111, .cx = 213, .cy = 30},
          {.id = 1231, .kind = ControlKind::ComboBox, .style = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, .x = 261, .y = 111, .cx = 213, .cy = 30},
      },
  };
  // Returning the static keeps its address fixed for the rest of the run, so a pointer to it held
  // in a TemplateTable does not dangle. The buttons are 50 wide with a 12-unit gap, end at x 478
  // and end at y 420, 8 above the bottom edge at 428.
  return t;
}

}  // namespace res
