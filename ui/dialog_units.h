#pragma once

#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include "res/dialog_template.h"

// Dialog units: a quarter of the average character width across, an eighth of the character height
// down, both of the dialog's font.
namespace ui {

struct BaseUnits {
  int x = 0;
  int y = 0;
};

// The base units of a font: the 52 letters' width / 26, plus 1, halved (integer arithmetic), and the
// font's character height.
BaseUnits MeasureBaseUnits(const wxFont& font);

// Dialog units to pixels: v * base / 4 across and v * base / 8 down, plus 0.5, truncated toward zero.
int DluToPixelsX(int v, const BaseUnits& base);
int DluToPixelsY(int v, const BaseUnits& base);
wxRect DluToPixels(int x, int y, int cx, int cy, const BaseUnits& base);

// The template's font at a resolution: height -(points * dpi / 72 + 0.5), truncated; a point size
// above 32767 counts as its magnitude as a negative 16-bit number; no DS_SETFONT means 8 points,
// weight 400, not italic.
wxFont MakeTemplateFont(const res::DialogTemplate& dialogTemplate, double dpi);

// The id a control of a template carries (-1 for the repeated "no id" of static texts).
int GetDlgCtrlID(const wxWindow* window);

// Places a template control; a combo box keeps its own height (its template height includes the
// list), a check box or radio button gets at least the height its check mark needs.
void PlaceTemplateControl(wxWindow* control, const wxRect& place);

}  // namespace ui
