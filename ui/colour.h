#pragma once

#include <wx/colour.h>

#include "ui/win_types.h"

// The one place where COLORREF values (0x00BBGGRR) meet wx colours.
namespace ui {

inline wxColour ToWxColour(COLORREF colour) {
  return wxColour(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

inline COLORREF ToColorRef(const wxColour& colour) { return RGB(colour.Red(), colour.Green(), colour.Blue()); }

}  // namespace ui
