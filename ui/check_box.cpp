/*
 * Keeps the unbroken text in m_text and derives the shown label from it. For a box without
 * BS_MULTILINE, ShowText shows m_text as it is. For a multi-line box, ShowText breaks m_text at
 * words to the box's width less the check mark's room, and does so again after each resize and
 * font change. GetLabel returns m_text, never the broken copy.
 */
#include "ui/check_box.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "res/dialog_styles.h"
#include "ui/draw_text.h"

namespace {

// Room the check mark and its gap take at the left.
constexpr int kCheckMarkWidth = 28;

}  // namespace

CCheckBox::CCheckBox(wxWindow* parent, int id, const wxString& text, const wxRect& place, std::uint32_t style)
    : wxCheckBox(parent, id, wxEmptyString, place.GetPosition(), place.GetSize()), m_multiLine(style & BS_MULTILINE) {
  SetLabel(text);
  if (m_multiLine) {
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
      ShowText();
      event.Skip();
    });
  }
}

void CCheckBox::SetLabel(const wxString& text) {
  m_text = text;
  ShowText();
}

bool CCheckBox::SetFont(const wxFont& font) {
  const bool changed = wxCheckBox::SetFont(font);
  if (m_multiLine) ShowText();
  return changed;
}

void CCheckBox::ShowText() {
  if (!m_multiLine) {
    wxCheckBox::SetLabel(m_text);
    return;
  }
  // A one-pixel memory bitmap gives a device context that measures with the box's font without
  // drawing anything on screen.
  wxBitmap bitmap(1, 1);
  wxMemoryDC dc(bitmap);
  dc.SetFont(GetFont());
  wxCheckBox::SetLabel(ui::BreakTextAtWords(dc, m_text.ToStdWstring(), GetSize().x - kCheckMarkWidth));
}
