#pragma once

#include <wx/dc.h>
#include <wx/gdicmn.h>

#include <string>
#include <vector>

// Text drawn into a rectangle by format flags, as the controls of the dialogs draw it.
namespace ui {

inline constexpr unsigned DT_LEFT = 0x0000;
inline constexpr unsigned DT_TOP = 0x0000;
inline constexpr unsigned DT_CENTER = 0x0001;
inline constexpr unsigned DT_RIGHT = 0x0002;
inline constexpr unsigned DT_VCENTER = 0x0004;
inline constexpr unsigned DT_BOTTOM = 0x0008;
inline constexpr unsigned DT_WORDBREAK = 0x0010;
inline constexpr unsigned DT_SINGLELINE = 0x0020;
inline constexpr unsigned DT_EXPANDTABS = 0x0040;
inline constexpr unsigned DT_NOCLIP = 0x0100;
inline constexpr unsigned DT_NOPREFIX = 0x0800;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;

// Draws text in the DC's font and text colour: the lines LayOutText gives, one placed by DT_VCENTER /
// DT_BOTTOM with DT_SINGLELINE, otherwise from the top. Clipped to the rectangle unless DT_NOCLIP.
void DrawTextInRect(wxDC& dc, const std::wstring& text, const wxRect& rect, unsigned format);

// The lines DrawTextInRect draws into a rectangle of this width: one (line breaks dropped) with
// DT_SINGLELINE, cut to end in "…" within the width with DT_END_ELLIPSIS; otherwise the text's lines,
// broken at words to the width with DT_WORDBREAK. Without DT_NOPREFIX "&&" draws "&" and a single "&"
// is dropped.
std::vector<std::wstring> LayOutText(wxDC& dc, const std::wstring& text, int width, unsigned format);

// The text as drawn without DT_NOPREFIX: "&&" gives "&", and a single "&" (the mnemonic mark) is dropped.
std::wstring RemovePrefixMarks(const std::wstring& text);

// The text with its lines broken at blanks (joined by "\n") so that each fits the width in the DC's
// font; a word wider than the width stands on its own line. A blank that is part of a letter (after a
// Prepend character, or with a mark on it) breaks no line.
std::wstring BreakTextAtWords(wxDC& dc, const std::wstring& text, int width);

// As BreakTextAtWords, but a run wider than the width (a long word, a text without blanks) is broken
// between its letters too (platform/letter_bounds.h), so that no line is wider than the width.
std::wstring BreakTextToWidth(wxDC& dc, const std::wstring& text, int width);

}  // namespace ui
