/*
 * Maps a template's ES_ bits onto a wxTextCtrl and keeps two looks. The system look is used until
 * SetBkColor or SetReadOnlyColored sets m_hasBrush; the own look is used from then on.
 * SetTextColor and Enable repaint only in the own look. SetEditable repaints only in the system
 * look. Before the switch, the colours set are just stored.
 */
#include "ui/color_edit.h"

#include <wx/settings.h>

#include <cwctype>

#include "res/dialog_styles.h"
#include "ui/colour.h"

namespace {

long EditStyle(std::uint32_t style) {
  long wxStyle = 0;
  if (style & ES_PASSWORD) wxStyle |= wxTE_PASSWORD;
  if (style & ES_MULTILINE) wxStyle |= wxTE_MULTILINE;
  if (style & ES_READONLY) wxStyle |= wxTE_READONLY;
  if (style & ES_CENTER) wxStyle |= wxTE_CENTRE;
  if (style & ES_RIGHT) wxStyle |= wxTE_RIGHT;
  // A multi-line edit gets a vertical scroll bar only when the template also has WS_VSCROLL.
  if ((style & ES_MULTILINE) && !(style & WS_VSCROLL)) wxStyle |= wxTE_NO_VSCROLL;
  return wxStyle;
}

}  // namespace

CColorEdit::CColorEdit(wxWindow* parent, int id, const wxString& text, const wxRect& place, std::uint32_t style)
    : wxTextCtrl(parent, id, text, place.GetPosition(), place.GetSize(), EditStyle(style)),
      m_bkColor(ui::ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE))) {
  if (style & ES_READONLY) ShowSystemLook();
  if (style & ES_UPPERCASE) ForceUpper();
  if (style & ES_NUMBER) {
    Bind(wxEVT_CHAR, [](wxKeyEvent& event) {
      const int c = event.GetUnicodeKey();
      // A key passes only when the event is skipped. Non-character keys and control characters
      // below space (backspace, tab) pass, so editing keys still work. Any other non-digit is
      // dropped.
      if (c == WXK_NONE || c < 0x20 || std::iswdigit(static_cast<wint_t>(c))) event.Skip();
    });
  }
}

void CColorEdit::SetBkColor(COLORREF colour) {
  m_bkColor = colour;
  m_hasBrush = true;
  ShowColours();
}

void CColorEdit::SetTextColor(COLORREF colour) {
  m_textColor = colour;
  if (m_hasBrush) ShowColours();
}

void CColorEdit::SetReadOnlyColored(int readOnly) {
  // Example: 1 keeps the stored colour and makes the edit read-only; 2 paints white and makes it
  // read-only; 0 paints white and leaves it editable.
  if (readOnly != 1) m_bkColor = 0xFFFFFF;
  m_hasBrush = true;
  ShowColours();
  SetEditable(readOnly == 0);
}

bool CColorEdit::Enable(bool enable) {
  const bool changed = wxTextCtrl::Enable(enable);
  if (changed && m_hasBrush) ShowColours();
  return changed;
}

void CColorEdit::SetEditable(bool editable) {
  wxTextCtrl::SetEditable(editable);
  if (!m_hasBrush) ShowSystemLook();
}

void CColorEdit::ShowSystemLook() {
  SetBackgroundColour(IsEditable() ? wxNullColour : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  Refresh();
}

void CColorEdit::ShowColours() {
  SetBackgroundColour(ui::ToWxColour(m_bkColor));
  // Own colours hold in every state, so the disabled look has to be asked for.
  SetForegroundColour(IsThisEnabled() ? ui::ToWxColour(m_textColor) : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  Refresh();
}
