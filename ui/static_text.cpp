#include "ui/static_text.h"

#include <wx/settings.h>

#include "res/dialog_styles.h"
#include "ui/draw_text.h"

CStatic::CStatic(wxWindow* parent, int id, const wxString& text, const wxRect& place, std::uint32_t style)
    : PaintedControl(parent, id, text, place), m_style(style) {}

unsigned CStatic::TextFormat(std::uint32_t style) {
  unsigned format = ui::DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= ui::DT_CENTER | ui::DT_WORDBREAK; break;
    case SS_RIGHT: format |= ui::DT_RIGHT | ui::DT_WORDBREAK; break;
    case SS_LEFTNOWORDWRAP: break;
    default: format |= ui::DT_WORDBREAK; break;
  }
  if (style & SS_CENTERIMAGE) format |= ui::DT_VCENTER | ui::DT_SINGLELINE;
  if (style & SS_NOPREFIX) format |= ui::DT_NOPREFIX;
  return format;
}

void CStatic::Draw(wxDC& dc) {
  const wxRect client(GetClientSize());
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  dc.SetFont(GetFont());
  dc.SetTextForeground(IsEnabled() ? GetForegroundColour() : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  const unsigned format = TextFormat(m_style);
  if (m_layout.label != GetLabel() || m_layout.size != client.GetSize() || m_layout.font != GetFont()) {
    m_layout = Layout{GetLabel(), client.GetSize(), GetFont(), ui::LayOutTextInRect(dc, GetLabel().ToStdWstring(), client, format)};
  }
  ui::DrawPlacedLines(dc, m_layout.lines, client, format);
}
