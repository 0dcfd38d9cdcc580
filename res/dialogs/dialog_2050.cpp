#include "res/dialog_template.h"

namespace res {

// The re-issue form: the prepared request shown locked, with its key options.
const DialogTemplate& DialogTemplate2050() {
  static const DialogTemplate t{
      .id = 2050,
      .cx = 500,
      .cy = 428,
      .controls = {
          {.id = -1, .kind = ControlKind::Picture, .style = SS_BITMAP | SS_CENTERIMAGE, .x = 6, .y = 8, .cx = 18, .cy = 18, .image = 2008},
          {.id = 2051, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 25, .y = 8, .cx = 224, .cy = 18},
          {.id = 2052, .kind = ControlKind::FlatComboBox, .style = CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, .x = 194, .y = 30, .cx = 286, .cy = 51},
          {.id = 2053, .kind = ControlKind::FlatComboBox, .style = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, .x = 194, .y = 53, .cx = 286, .cy = 54},
          {.id = 2054, .kind = ControlKind::FlatComboBox, .style = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, .x = 194, .y = 76, .cx = 286, .cy = 282},
          {.id = 2055, .kind = ControlKind::GroupBox, .style = BS_CENTER, .x = 22, .y = 100, .cx = 222, .cy = 36, .langKey = L"280="},
          {.id = 2056, .kind = ControlKind::GroupBox, .style = BS_CENTER, .x = 256, .y = 100, .cx = 222, .cy = 36, .langKey = L"281="},
          {.id = 2061, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, .x = 194, .y = 144, .cx = 286, .cy = 14},
          {.id = 2062, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, .x = 194, .y = 164, .cx = 286, .cy = 14},
          {.id = 2063, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, .x = 194, .y = 184, .cx = 286, .cy = 14},
          {.id = 2064, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, .x = 194, .y = 204, .cx = 286, .cy = 14},
          {.id = 2065, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, .x = 194, .y = 224, .cx = 286, .cy = 14},
          {.id = 2066, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, .x = 194, .y = 244, .cx = 286, .cy = 14},
          {.id = 2067, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, .x = 194, .y = 264, .cx = 286, .cy = 14},
          {.id = 2068, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, .x = 194, .y = 284, .cx = 286, .cy = 14},
          {.id = 2069, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, .x = 194, .y = 304, .cx = 286, .cy = 14},
          {.id = 2070, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, .x = 194, .y = 324, .cx = 286, .cy = 14},
          {.id = 2071, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, .x = 194, .y = 344, .cx = 286, .cy = 14},
          {.id = 2072, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 366, .y = 400, .cx = 50, .cy = 20, .langKey = L"150="},
          {.id = 2073, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 428, .y = 400, .cx = 50, .cy = 20, .langKey = L"151="},
          {.id = 1025, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 36, .cx = 162, .cy = 8, .langKey = L"240="},
          {.id = 2074, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 59, .cx = 162, .cy = 8, .langKey = L"253="},
          {.id = 2084, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 82, .cx = 162, .cy = 8},
          {.id = 2075, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 147, .cx = 162, .cy = 8},
          {.id = 2076, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 167, .cx = 162, .cy = 8},
          {.id = 2077, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 187, .cx = 162, .cy = 8, .langKey = L"329="},
          {.id = 2078, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 207, .cx = 162, .cy = 8},
          {.id = 2079, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 227, .cx = 162, .cy = 8, .langKey = L"195="},
          {.id = 2080, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 247, .cx = 162, .cy = 8, .langKey = L"221="},
          {.id = 2081, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 267, .cx = 162, .cy = 8, .langKey = L"234="},
          {.id = 2082, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 287, .cx = 162, .cy = 8},
          {.id = 2083, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 307, .cx = 162, .cy = 8},
          {.id = 2085, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 327, .cx = 162, .cy = 8},
          {.id = 2086, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 24, .y = 347, .cx = 162, .cy = 8},
          {.id = 1186, .kind = ControlKind::CheckBox, .style = WS_TABSTOP, .x = 344, .y = 375, .cx = 130, .cy = 10, .langKey = L"319="},
          {.id = 1189, .kind = ControlKind::CheckBox, .style = WS_TABSTOP, .x = 36, .y = 375, .cx = 300, .cy = 10, .langKey = L"320="},
          {.id = 1204, .kind = ControlKind::GroupBox, .x = 24, .y = 362, .cx = 456, .cy = 30, .langKey = L"321="},
          {.id = 1091, .kind = ControlKind::ComboBox, .style = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, .x = 26, .y = 111, .cx = 213, .cy = 30},
          {.id = 1234, .kind = ControlKind::ComboBox, .style = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, .x = 261, .y = 111, .cx = 213, .cy = 30},
      },
  };
  return t;
}

}  // namespace res
