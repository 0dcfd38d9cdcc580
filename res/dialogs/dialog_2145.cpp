#include "res/dialog_template.h"

namespace res {

// The certificate deletion dialog: the certificate chosen by serial number, its ten detail rows, the
// contact details the service keeps for it and the confirmation.
const DialogTemplate& DialogTemplate2145() {
  static const DialogTemplate t{
      .id = 2145,
      .cx = 500,
      .cy = 386,
      .controls = {
          {.id = 108, .kind = ControlKind::Picture, .style = SS_BITMAP, .x = 10, .y = 6, .cx = 32, .cy = 30, .image = 2006},
          {.id = 2146, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 48, .y = 13, .cx = 442, .cy = 16, .langKey = L"12="},
          {.id = 2173, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 52, .cx = 160, .cy = 8, .langKey = L"192="},
          {.id = 2174, .kind = ControlKind::ComboBox, .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 176, .y = 46, .cx = 200, .cy = 100},
          {.id = 2161, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 73, .cx = 160, .cy = 8, .langKey = L"327="},
          {.id = 2147, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 70, .cx = 314, .cy = 14},
          {.id = 2162, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 93, .cx = 160, .cy = 8, .langKey = L"328="},
          {.id = 2148, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 90, .cx = 314, .cy = 14},
          {.id = 2163, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 113, .cx = 160, .cy = 8, .langKey = L"329="},
          {.id = 2149, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 110, .cx = 314, .cy = 14},
          {.id = 2164, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 133, .cx = 160, .cy = 8, .langKey = L"332="},
          {.id = 2150, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 130, .cx = 314, .cy = 14},
          {.id = 2165, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 153, .cx = 160, .cy = 8, .langKey = L"195="},
          {.id = 2151, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 150, .cx = 314, .cy = 14},
          {.id = 2166, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 173, .cx = 160, .cy = 8, .langKey = L"221="},
          {.id = 2152, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 170, .cx = 314, .cy = 14},
          {.id = 2167, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 193, .cx = 160, .cy = 8, .langKey = L"247="},
          {.id = 2153, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 190, .cx = 314, .cy = 14},
          {.id = 2168, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 213, .cx = 160, .cy = 8, .langKey = L"248="},
          {.id = 2154, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 210, .cx = 314, .cy = 14},
          {.id = 2169, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 233, .cx = 160, .cy = 8},
          {.id = 2155, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 230, .cx = 314, .cy = 14},
          {.id = 2170, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 253, .cx = 160, .cy = 8},
          {.id = 2156, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 250, .cx = 314, .cy = 14},
          {.id = 1225, .kind = ControlKind::GroupBox, .x = 10, .y = 270, .cx = 480, .cy = 60, .langKey = L"291="},
          {.id = 2171, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 20, .y = 289, .cx = 150, .cy = 8},
          {.id = 2157, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 286, .cx = 304, .cy = 14},
          {.id = 2172, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 20, .y = 309, .cx = 150, .cy = 8},
          {.id = 2158, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 176, .y = 306, .cx = 304, .cy = 14},
          {.id = 2175, .kind = ControlKind::CheckBox, .style = BS_MULTILINE | BS_TOP | WS_TABSTOP, .x = 10, .y = 336, .cx = 480, .cy = 18, .langKey = L"808="},
          {.id = 2144, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 10, .y = 362, .cx = 80, .cy = 16, .langKey = L"805="},
          {.id = 2159, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_DISABLED | WS_TABSTOP, .x = 374, .y = 362, .cx = 55, .cy = 16, .langKey = L"82="},
          {.id = 2160, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 435, .y = 362, .cx = 55, .cy = 16, .langKey = L"156="},
      },
  };
  return t;
}

}  // namespace res
