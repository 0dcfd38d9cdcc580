/*
 * Describes the contact page as a 500 by 354 dialog with the struct's default style and an empty
 * caption. A serial-number drop-down chooses the certificate whose ten read-only rows follow;
 * unlike list 1020 of template 139, it has no CBS_SORT, so it keeps insertion order. A group box
 * below holds a CLabel and the only two editable entries. Labels 1122, 1124, 1126 and 1129 have no
 * langKey and start with empty text. The object is built on the first call and reused.
 */
#include "res/dialog_template.h"

namespace res {

// The subscriber contact page: the certificate chosen by serial number, its ten subscriber rows and
// the contact telephone and e-mail that the service keeps for it.
const DialogTemplate& DialogTemplate145() {
  // The designated initializers keep the struct's field order. Labels span 10–170 and fields span
  // 176–490, with rows stepping 18 from 60 to 222 and each label 3 below its 14-unit field. The
  // group box spans y 242–322 and x 10–490. Its entries at 274 and 296 are narrowed to 304, ending
  // at 480 so they stay 10 inside the box, and their labels start at 20. Apart from the buttons,
  // only the list and these two entries set WS_TABSTOP.
  static const DialogTemplate t{
      .id = 145,
      .cx = 500,
      .cy = 354,
      .controls = {
          {.id = 1166, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 10, .y = 8, .cx = 480, .cy = 16, .langKey = L"45="},
          {.id = 1100, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 38, .cx = 160, .cy = 8, .langKey = L"192="},
          {.id = 1103, .kind = ControlKind::FlatComboBox, .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 176, .y = 32, .cx = 200, .cy = 100},
          {.id = 1105, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 63, .cx = 160, .cy = 8, .langKey = L"327="},
          {.id = 1132, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 60, .cx = 314, .cy = 14},
          {.id = 1107, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 81, .cx = 160, .cy = 8, .langKey = L"328="},
          {.id = 1134, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 78, .cx = 314, .cy = 14},
          {.id = 1109, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 99, .cx = 160, .cy = 8, .langKey = L"329="},
          {.id = 1137, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 96, .cx = 314, .cy = 14},
          {.id = 1111, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 117, .cx = 160, .cy = 8, .langKey = L"332="},
          {.id = 1139, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 114, .cx = 314, .cy = 14},
          {.id = 1113, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 135, .cx = 160, .cy = 8, .langKey = L"195="},
          {.id = 1142, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 132, .cx = 314, .cy = 14},
          {.id = 1115, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 153, .cx = 160, .cy = 8, .langKey = L"221="},
          {.id = 1144, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 150, .cx = 314, .cy = 14},
          {.id = 1117, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 171, .cx = 160, .cy = 8, .langKey = L"247="},
          {.id = 1147, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 168, .cx = 314, .cy = 14},
          {.id = 1120, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 189, .cx = 160, .cy = 8, .langKey = L"248="},
          {.id = 1150, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 186, .cx = 314, .cy = 14},
          {.id = 1122, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 207, .cx = 160, .cy = 8},
          {.id = 1153, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 204, .cx = 314, .cy = 14},
          {.id = 1124, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 225, .cx = 160, .cy = 8},
          {.id = 1156, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 222, .cx = 314, .cy = 14},
          {.id = 1225, .kind = ControlKind::GroupBox, .x = 10, .y = 242, .cx = 480, .cy = 80, .langKey = L"291="},
          {.id = 1227, .kind = ControlKind::Label, .style = SS_LEFT, .x = 20, .y = 256, .cx = 460, .cy = 12},
          {.id = 1126, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 20, .y = 277, .cx = 150, .cy = 8},
          {.id = 1159, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 176, .y = 274, .cx = 304, .cy = 14},
          {.id = 1129, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 20, .y = 299, .cx = 150, .cy = 8},
          {.id = 1162, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 176, .y = 296, .cx = 304, .cy = 14},
          {.id = 1169, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 374, .y = 330, .cx = 55, .cy = 16, .langKey = L"157="},
          {.id = 1172, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 435, .y = 330, .cx = 55, .cy = 16, .langKey = L"151="},
      },
  };
  // The returned static keeps one address for the whole run, so a stored pointer to it stays
  // valid. The buttons end at 330+16 = 346, 8 above the bottom edge.
  return t;
}

}  // namespace res
