#pragma once

#include <wx/font.h>

#include <cstdint>
#include <vector>

#include "ui/draw_text.h"
#include "ui/painted_control.h"

// A static text of a dialog template, laid out by its SS_ style: word-wrapped left, centred or right
// (SS_LEFT, SS_CENTER, SS_RIGHT), one unwrapped line (SS_LEFTNOWORDWRAP), one vertically centred line
// (SS_CENTERIMAGE); "&" marks a mnemonic unless SS_NOPREFIX.
class CStatic : public PaintedControl {
 public:
  CStatic(wxWindow* parent, int id, const wxString& text, const wxRect& place, std::uint32_t style);

  void Draw(wxDC& dc) override;
  bool AcceptsFocus() const override { return false; }

  // The DT_ format this static draws its text with.
  static unsigned TextFormat(std::uint32_t style);

 private:
  // The text as last laid out, kept while its text, size and font stay: the page's first show then
  // draws what drawing it off-screen ahead laid out, and a repaint measures nothing.
  struct Layout {
    wxString label;
    wxSize size;
    wxFont font;
    std::vector<ui::PlacedLine> lines;
  };

  std::uint32_t m_style;
  Layout m_layout;
};
