/*
 * Describes the renewal page as a 500 by 337 popup with a caption and a system menu but, unlike
 * the struct default, no modal frame. A sorted drop-down of serial numbers and one of profiles sit
 * above ten read-only rows. A group box holds two check boxes, the second hidden at creation,
 * above two owner-drawn buttons. Rows 1023 and 1026 have no langKey, so their labels start empty.
 * The object is built once, on the first call.
 */
#include "res/dialog_template.h"

namespace res {

// The renewal page: the certificate chosen by serial number, the profile, the ten subscriber rows and
// the key options.
const DialogTemplate& DialogTemplate139() {
  // The fields in the initializer follow the struct's declaration order, as designated
  // initializers require. Labels span 10–170 and fields start at 176 and end at 490, like the
  // title (36+454) and the right button (435+55); the serial list is only 200 wide. Read-only rows
  // step 18 from 84 to 246, with each label 3 below its 14-unit field, and the two list labels sit
  // 6 below the top of their list. CBS_SORT orders the serial list by text rather than by
  // insertion. The check boxes at y 278 are 12 high and end at 290, inside the group box's
  // 266–296.
  static const DialogTemplate t{
      .id = 139,
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
      .cx = 500,
      .cy = 337,
      .controls = {
          {.id = -1, .kind = ControlKind::Picture, .style = SS_BITMAP, .x = 10, .y = 6, .cx = 21, .cy = 20, .image = 2003},
          {.id = 1118, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 36, .y = 8, .cx = 454, .cy = 16, .langKey = L"190="},
          {.id = 1049, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 40, .cx = 160, .cy = 8, .langKey = L"192="},
          {.id = 1020, .kind = ControlKind::FlatComboBox, .style = CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, .x = 176, .y = 34, .cx = 200, .cy = 100},
          {.id = 1024, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 63, .cx = 160, .cy = 8, .langKey = L"194="},
          {.id = 1007, .kind = ControlKind::FlatComboBox, .style = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, .x = 176, .y = 57, .cx = 314, .cy = 100},
          {.id = 1054, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 87, .cx = 160, .cy = 8, .langKey = L"327="},
          {.id = 1030, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 84, .cx = 314, .cy = 14},
          {.id = 1064, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 105, .cx = 160, .cy = 8, .langKey = L"328="},
          {.id = 1034, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 102, .cx = 314, .cy = 14},
          {.id = 1072, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 123, .cx = 160, .cy = 8, .langKey = L"329="},
          {.id = 1037, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 120, .cx = 314, .cy = 14},
          {.id = 1075, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 141, .cx = 160, .cy = 8, .langKey = L"249="},
          {.id = 1040, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 138, .cx = 314, .cy = 14},
          {.id = 1079, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 159, .cx = 160, .cy = 8, .langKey = L"332="},
          {.id = 1045, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 156, .cx = 314, .cy = 14},
          {.id = 1083, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 177, .cx = 160, .cy = 8, .langKey = L"195="},
          {.id = 1208, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 174, .cx = 314, .cy = 14},
          {.id = 1138, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 195, .cx = 160, .cy = 8, .langKey = L"247="},
          {.id = 1179, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 192, .cx = 314, .cy = 14},
          {.id = 1143, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 213, .cx = 160, .cy = 8, .langKey = L"248="},
          {.id = 1218, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 210, .cx = 314, .cy = 14},
          {.id = 1023, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 231, .cx = 160, .cy = 8},
          {.id = 1190, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 228, .cx = 314, .cy = 14},
          {.id = 1026, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 249, .cx = 160, .cy = 8},
          {.id = 1193, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 246, .cx = 314, .cy = 14},
          {.id = 1204, .kind = ControlKind::GroupBox, .x = 10, .y = 266, .cx = 480, .cy = 30, .langKey = L"321="},
          {.id = 1186, .kind = ControlKind::CheckBox, .style = WS_TABSTOP, .x = 20, .y = 278, .cx = 200, .cy = 12, .langKey = L"319="},
          {.id = 1196, .kind = ControlKind::CheckBox, .style = WS_TABSTOP, .x = 230, .y = 278, .cx = 250, .cy = 12, .langKey = L"320=", .hidden = true},
          {.id = 1038, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 374, .y = 312, .cx = 55, .cy = 16, .langKey = L"150="},
          {.id = 1042, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 435, .y = 312, .cx = 55, .cy = 16, .langKey = L"151="},
      },
  };
  // The same static object comes back on every call, so a pointer to it keeps working. The buttons
  // end at 328, 9 above the bottom edge at 337.
  return t;
}

}  // namespace res
