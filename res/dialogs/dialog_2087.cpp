#include "res/dialog_template.h"

namespace res {

// The certification-document download: the certificate chosen by serial number over its ten
// subscriber rows.
const DialogTemplate& DialogTemplate2087() {
  static const DialogTemplate t{
      .id = 2087,
      .cx = 500,
      .cy = 273,
      .controls = {
          {.id = 2088, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 10, .y = 8, .cx = 480, .cy = 16, .langKey = L"46="},
          {.id = 2089, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 38, .cx = 160, .cy = 8, .langKey = L"192="},
          {.id = 2090, .kind = ControlKind::FlatComboBox, .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 176, .y = 32, .cx = 200, .cy = 100},
          {.id = 2091, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 63, .cx = 160, .cy = 8, .langKey = L"327="},
          {.id = 2101, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 60, .cx = 314, .cy = 14},
          {.id = 2092, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 81, .cx = 160, .cy = 8, .langKey = L"328="},
          {.id = 2102, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 78, .cx = 314, .cy = 14},
          {.id = 2093, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 99, .cx = 160, .cy = 8, .langKey = L"329="},
          {.id = 2103, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 96, .cx = 314, .cy = 14},
          {.id = 2094, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 117, .cx = 160, .cy = 8, .langKey = L"332="},
          {.id = 2104, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 114, .cx = 314, .cy = 14},
          {.id = 2095, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 135, .cx = 160, .cy = 8, .langKey = L"195="},
          {.id = 2105, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 132, .cx = 314, .cy = 14},
          {.id = 2096, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 153, .cx = 160, .cy = 8, .langKey = L"221="},
          {.id = 2106, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 150, .cx = 314, .cy = 14},
          {.id = 2097, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 171, .cx = 160, .cy = 8, .langKey = L"247="},
          {.id = 2107, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 168, .cx = 314, .cy = 14},
          {.id = 2098, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 189, .cx = 160, .cy = 8, .langKey = L"248="},
          {.id = 2108, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 186, .cx = 314, .cy = 14},
          {.id = 2099, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 207, .cx = 160, .cy = 8},
          {.id = 2109, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 204, .cx = 314, .cy = 14},
          {.id = 2100, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 225, .cx = 160, .cy = 8},
          {.id = 2110, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 222, .cx = 314, .cy = 14},
          {.id = 1, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 374, .y = 250, .cx = 55, .cy = 16, .langKey = L"161="},
          {.id = 2, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 435, .y = 250, .cx = 55, .cy = 16, .langKey = L"151="},
      },
  };
  return t;
}

}  // namespace res
