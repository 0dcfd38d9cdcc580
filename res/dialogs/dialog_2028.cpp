#include "res/dialog_template.h"

namespace res {

// The request for a change of subscriber information: the certificate chosen by serial number, its
// province and identity types, the nine subscriber rows and the key options.
const DialogTemplate& DialogTemplate2028() {
  static const DialogTemplate t{
      .id = 2028,
      .cx = 500,
      .cy = 366,
      .controls = {
          {.id = -1, .kind = ControlKind::Picture, .style = SS_BITMAP, .x = 10, .y = 6, .cx = 21, .cy = 20, .image = 138},
          {.id = 1241, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 36, .y = 8, .cx = 454, .cy = 16, .langKey = L"244="},
          {.id = 1025, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 40, .cx = 160, .cy = 8, .langKey = L"192="},
          {.id = 2029, .kind = ControlKind::FlatComboBox, .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 176, .y = 34, .cx = 200, .cy = 100},
          {.id = 1165, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 63, .cx = 160, .cy = 8, .langKey = L"235="},
          {.id = 1089, .kind = ControlKind::FlatComboBox, .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 176, .y = 57, .cx = 200, .cy = 150},
          {.id = 1052, .kind = ControlKind::GroupBox, .x = 10, .y = 82, .cx = 236, .cy = 36, .langKey = L"280="},
          {.id = 1236, .kind = ControlKind::ComboBox, .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 16, .y = 93, .cx = 224, .cy = 100},
          {.id = 1050, .kind = ControlKind::GroupBox, .x = 254, .y = 82, .cx = 236, .cy = 36, .langKey = L"281="},
          {.id = 1239, .kind = ControlKind::ComboBox, .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 260, .y = 93, .cx = 224, .cy = 100},
          {.id = 1128, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 129, .cx = 160, .cy = 8},
          {.id = 1158, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 176, .y = 126, .cx = 314, .cy = 14},
          {.id = 1192, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 149, .cx = 160, .cy = 8},
          {.id = 1224, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 176, .y = 146, .cx = 314, .cy = 14},
          {.id = 1149, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 169, .cx = 160, .cy = 8, .langKey = L"329="},
          {.id = 1199, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 176, .y = 166, .cx = 314, .cy = 14},
          {.id = 1141, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 189, .cx = 160, .cy = 8},
          {.id = 1188, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 176, .y = 186, .cx = 314, .cy = 14},
          {.id = 1036, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 209, .cx = 160, .cy = 8, .langKey = L"195="},
          {.id = 1033, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 176, .y = 206, .cx = 314, .cy = 14},
          {.id = 1131, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 229, .cx = 160, .cy = 8, .langKey = L"221="},
          {.id = 1161, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 176, .y = 226, .cx = 314, .cy = 14},
          {.id = 1146, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 249, .cx = 160, .cy = 8, .langKey = L"234="},
          {.id = 1195, .kind = ControlKind::Edit, .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 176, .y = 246, .cx = 314, .cy = 14},
          {.id = 1136, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 269, .cx = 160, .cy = 8},
          {.id = 1174, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, .x = 176, .y = 266, .cx = 314, .cy = 14},
          {.id = 1155, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 289, .cx = 160, .cy = 8},
          {.id = 1206, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, .x = 176, .y = 286, .cx = 314, .cy = 14},
          {.id = 1204, .kind = ControlKind::GroupBox, .x = 10, .y = 304, .cx = 480, .cy = 30, .langKey = L"321="},
          {.id = 1186, .kind = ControlKind::CheckBox, .style = WS_TABSTOP, .x = 20, .y = 316, .cx = 200, .cy = 12, .langKey = L"319="},
          {.id = 1201, .kind = ControlKind::CheckBox, .style = WS_TABSTOP, .x = 230, .y = 316, .cx = 250, .cy = 12, .langKey = L"320=", .hidden = true},
          {.id = 2030, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_DISABLED | WS_TABSTOP, .x = 374, .y = 342, .cx = 55, .cy = 16, .langKey = L"150="},
          {.id = 2031, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 435, .y = 342, .cx = 55, .cy = 16, .langKey = L"151="},
      },
  };
  return t;
}

}  // namespace res
