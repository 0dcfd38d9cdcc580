/*
 * Turns dialog-template geometry into pixels: a font's base units are measured, dialog units are
 * scaled by them, the template's font is built at a resolution, and controls are placed with
 * per-kind height changes. A conversion needs the BaseUnits that MeasureBaseUnits gives for the
 * font.
 */
#include "ui/dialog_units.h"

#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/defs.h>
#include <wx/radiobut.h>
#include <wx/window.h>

#include <algorithm>

#include "ui/fonts.h"

namespace ui {

BaseUnits MeasureBaseUnits(const wxFont& font) {
  wxBitmap bitmap(1, 1);
  wxMemoryDC dc(bitmap);
  dc.SetFont(font);
  wxCoord width = 0;
  wxCoord height = 0;
  dc.GetTextExtent(L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", &width, &height);
  // Width over 26 is twice the average letter, so +1 and halving rounds it: width 312 gives 12,
  // then 13, then 6.
  return {.x = (width / 26 + 1) / 2, .y = dc.GetCharHeight()};
}

// The + 0.5 rounds up a non-negative product: v 10 with base 6 gives 15.
int DluToPixelsX(int v, const BaseUnits& base) { return static_cast<int>(v * base.x * 0.25 + 0.5); }

int DluToPixelsY(int v, const BaseUnits& base) { return static_cast<int>(v * base.y * 0.125 + 0.5); }

wxRect DluToPixels(int x, int y, int cx, int cy, const BaseUnits& base) {
  return {DluToPixelsX(x, base), DluToPixelsY(y, base), DluToPixelsX(cx, base), DluToPixelsY(cy, base)};
}

wxFont MakeTemplateFont(const res::DialogTemplate& dialogTemplate, double dpi) {
  LogFont description{.weight = 400};
  int points = 8;
  if (dialogTemplate.style & DS_SETFONT) {
    const res::FontDescription& font = dialogTemplate.font;
    points = font.pointSize > 32767 ? (-static_cast<int>(font.pointSize)) & 0xFFFF : font.pointSize;
    description.weight = font.weight;
    description.italic = font.italic;
    description.faceName = font.face ? font.face : L"";
  }
  // At 96 dpi, 8 points give 10.67 + 0.5, truncated to 11, so the height is -11.
  description.height = -static_cast<int>(points * dpi / 72 + 0.5);
  return CreateFontIndirect(description);
}

int GetDlgCtrlID(const wxWindow* window) {
  const int id = window->GetId();
  return id >= wxID_AUTO_LOWEST && id <= wxID_AUTO_HIGHEST ? -1 : id;
}

void PlaceTemplateControl(wxWindow* control, const wxRect& place) {
  if (dynamic_cast<wxComboBox*>(control)) {
    control->SetSize(place.x, place.y, place.width, control->GetSize().y);
  } else if (dynamic_cast<wxCheckBox*>(control) || dynamic_cast<wxRadioButton*>(control)) {
    // The check mark needs its room; a lower box keeps its middle line.
    const int height = std::max(place.height, control->GetBestSize().y);
    // A slot 8 high with a best height of 13 moves up (8 - 13) / 2 = -2 pixels, keeping the box
    // near the slot's middle.
    control->SetSize(place.x, place.y + (place.height - height) / 2, place.width, height);
  } else {
    control->SetSize(place);
  }
}

}  // namespace ui
