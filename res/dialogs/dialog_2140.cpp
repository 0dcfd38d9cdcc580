#include "res/dialog_template.h"

namespace res {

// The issued-certificate check: the certificate's facts in a two-column list, the confirmation
// statement, the viewer button, Confirm and Cancel. It stays on top of the other windows.
const DialogTemplate& DialogTemplate2140() {
  static const DialogTemplate t{
      .id = 2140,
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SYSMODAL | DS_SETFONT,
      .cx = 429,
      .cy = 257,
      .controls = {
          {.id = 2141, .kind = ControlKind::Static, .style = SS_CENTER | SS_CENTERIMAGE, .x = 8, .y = 6, .cx = 412, .cy = 12, .langKey = L"801="},
          {.id = 2142, .kind = ControlKind::ListView, .style = LVS_REPORT | WS_BORDER | WS_TABSTOP, .x = 8, .y = 22, .cx = 412, .cy = 167},
          {.id = 2143, .kind = ControlKind::CheckBox, .style = BS_MULTILINE | BS_TOP | WS_TABSTOP, .x = 8, .y = 193, .cx = 412, .cy = 31, .langKey = L"802="},
          {.id = 2144, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 8, .y = 230, .cx = 94, .cy = 20, .langKey = L"805="},
          {.id = 1, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_DISABLED | WS_TABSTOP, .x = 312, .y = 230, .cx = 50, .cy = 20, .langKey = L"806="},
          {.id = 2, .kind = ControlKind::PushButton, .style = BS_OWNERDRAW | WS_TABSTOP, .x = 370, .y = 230, .cx = 50, .cy = 20, .langKey = L"807="},
      },
  };
  return t;
}

}  // namespace res
