#include "ui/fonts.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>

#include <cmath>
#include <map>

namespace ui {
namespace {

std::wstring InstalledFace(std::wstring face) {
  if (face.size() > kMaxFaceNameLength) face.resize(kMaxFaceNameLength);
  static const std::map<std::wstring, std::wstring> kInstalled = {
      {L"", L"Liberation Sans"},
      {L"Arial", L"Liberation Sans"},
      {L"MS Shell Dlg", L"Liberation Sans"},
      {L"MS Shell Dlg 2", L"Liberation Sans"},
      {L"MS Sans Serif", L"Liberation Sans"},
      {L"Microsoft Sans Serif", L"Liberation Sans"},
      {L"Tahoma", L"Liberation Sans"},
      {L"Times New Roman", L"Liberation Serif"},
      {L"Courier New", L"Liberation Mono"},
  };
  const auto it = kInstalled.find(face);
  return it == kInstalled.end() ? face : it->second;
}

// A font whose characters are this many pixels high: its size in points at the screen's resolution
// (wx's own pixel sizes are cell heights rounded to whole points).
wxFont MakeFont(const LogFont& d, int characterHeight, const std::wstring& face) {
  wxFontInfo info(characterHeight * 72.0 / ScreenDpiY());
  info.FaceName(face).Italic(d.italic).Underlined(d.underline).Strikethrough(d.strikeOut);
  wxFont font(info);
  font.SetNumericWeight(d.weight == 0 ? wxFONTWEIGHT_NORMAL : d.weight);
  return font;
}

// The cell height (ascent and descent) of a font.
int CellHeight(const wxFont& font) {
  wxBitmap bitmap(1, 1);
  wxMemoryDC dc(bitmap);
  dc.SetFont(font);
  return dc.GetCharHeight();
}

}  // namespace

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const double exact = static_cast<double>(a) * b / c;
  return static_cast<int>(exact < 0 ? exact - 0.5 : exact + 0.5);
}

wxFont CreateFontIndirect(const LogFont& d) {
  const std::wstring face = InstalledFace(d.faceName);
  if (d.height < 0) return MakeFont(d, -d.height, face);
  if (d.height == 0) return MakeFont(d, -GetLogFont(*wxNORMAL_FONT).height, face);
  // A cell height: find the character height whose cell is that high.
  constexpr int kProbe = 100;
  const int probeCell = CellHeight(MakeFont(d, kProbe, face));
  return MakeFont(d, std::max(1, MulDiv(d.height, kProbe, probeCell)), face);
}

LogFont GetLogFont(const wxFont& font) {
  LogFont d;
  d.height = -static_cast<int>(font.GetFractionalPointSize() * ScreenDpiY() / 72.0 + 0.5);
  d.weight = font.GetNumericWeight();
  d.italic = font.GetStyle() != wxFONTSTYLE_NORMAL;
  d.underline = font.GetUnderlined();
  d.strikeOut = font.GetStrikethrough();
  d.faceName = font.GetFaceName().ToStdWstring();
  return d;
}

int ScreenDpiY() { return wxScreenDC().GetPPI().y; }

int HeightFromPoints(int points) { return -MulDiv(points, ScreenDpiY(), 72); }

wxFont MakeTitleFont() { return CreateFontIndirect({.height = 17, .weight = 700, .faceName = L"Arial"}); }

}  // namespace ui
