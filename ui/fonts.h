#pragma once

#include <wx/font.h>

#include <cstddef>
#include <string>

// Fonts described the way the dialogs describe them (a logical-font record), made into wx fonts.
namespace ui {

// The face field holds 31 characters; longer names are cut.
inline constexpr std::size_t kMaxFaceNameLength = 31;

struct LogFont {
  int height = 0;       // < 0: character height in pixels; > 0: cell height in pixels; 0: default size
  int escapement = 0;   // tenths of a degree
  int orientation = 0;  // tenths of a degree
  int weight = 0;       // 0 or 400 normal, 700 bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::wstring faceName{};  // empty: the default face
};

// The wx font of a description. Face names of the other platform map to the metric-compatible fonts
// installed here ("Arial" and the dialog faces to Liberation Sans, and so on).
wxFont CreateFontIndirect(const LogFont& description);

// The description of a wx font (height as a negative character height).
LogFont GetLogFont(const wxFont& font);

// The screen's resolution in dots per inch (vertical).
int ScreenDpiY();

// The height of a font of this many points on the screen: -MulDiv(points, dpi, 72).
int HeightFromPoints(int points);

// a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c);

// The main window's title font for the panels' titles: "Arial", bold, height 17.
wxFont MakeTitleFont();

}  // namespace ui
