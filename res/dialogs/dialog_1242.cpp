/*
 * Describes a 282 by 175 child panel of token information: a title and eight label-and-field rows
 * whose keys run from 262 to 269 in order. Every field is ES_READONLY, none sets WS_TABSTOP, and
 * the panel has no buttons. The object is built on the first call and reused after that.
 */
#include "res/dialog_template.h"

namespace res {

// The token information panel: eight read-only rows.
const DialogTemplate& DialogTemplate1242() {
  // Labels span 10–120 and fields span 126–266, matching the title's right edge at 10+256. Rows
  // step 16 from 34 to 146, and each label sits 3 below its 13-unit field. The last field ends at
  // 159, 16 above the bottom.
  static const DialogTemplate t{
      .id = 1242,
      .style = WS_CHILD | DS_CONTROL | DS_SETFONT,
      .cx = 282,
      .cy = 175,
      .controls = {
          {.id = 1261, .kind = ControlKind::Static, .style = SS_LEFT | SS_CENTERIMAGE, .x = 10, .y = 8, .cx = 256, .cy = 14, .langKey = L"260="},
          {.id = 1245, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 37, .cx = 110, .cy = 8, .langKey = L"262="},
          {.id = 1246, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 126, .y = 34, .cx = 140, .cy = 13},
          {.id = 1247, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 53, .cx = 110, .cy = 8, .langKey = L"263="},
          {.id = 1248, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 126, .y = 50, .cx = 140, .cy = 13},
          {.id = 1249, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 69, .cx = 110, .cy = 8, .langKey = L"264="},
          {.id = 1250, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 126, .y = 66, .cx = 140, .cy = 13},
          {.id = 1251, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 85, .cx = 110, .cy = 8, .langKey = L"265="},
          {.id = 1252, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 126, .y = 82, .cx = 140, .cy = 13},
          {.id = 1253, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 101, .cx = 110, .cy = 8, .langKey = L"266="},
          {.id = 1254, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 126, .y = 98, .cx = 140, .cy = 13},
          {.id = 1255, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 117, .cx = 110, .cy = 8, .langKey = L"267="},
          {.id = 1256, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 126, .y = 114, .cx = 140, .cy = 13},
          {.id = 1257, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 133, .cx = 110, .cy = 8, .langKey = L"268="},
          {.id = 1258, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 126, .y = 130, .cx = 140, .cy = 13},
          {.id = 1259, .kind = ControlKind::Static, .style = SS_RIGHT, .x = 10, .y = 149, .cx = 110, .cy = 8, .langKey = L"269="},
          {.id = 1260, .kind = ControlKind::Edit, .style = ES_READONLY | ES_AUTOHSCROLL, .x = 126, .y = 146, .cx = 140, .cy = 13},
      },
  };
  // The returned reference names the same static object on every call, so its controls vector is
  // never rebuilt.
  return t;
}

}  // namespace res
