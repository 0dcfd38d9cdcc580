#include "ui/bitmap_picture.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/settings.h>

#include "res/dialog_styles.h"
#include "ui/draw_text.h"
#include "ui/resources.h"

CBitmapPicture::CBitmapPicture(wxWindow* parent, int id, const wxString& text, const wxRect& place, std::uint32_t style)
    : PaintedControl(parent, id, text, place), m_style(style) {
  // A change of the system colours loads the bitmap again, as it was loaded for the old ones.
  Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
    if (m_resourceId > 0) SetBitmap(m_resourceId);
    event.Skip();
  });
}

bool CBitmapPicture::SetBitmap(int resourceId) {
  m_resourceId = resourceId;
  const wxBitmap bitmap = ui::LoadBitmapResource(resourceId);
  if (!bitmap.IsOk()) return false;
  m_bitmap = bitmap;
  Refresh();
  return true;
}

unsigned CBitmapPicture::TextFormat(std::uint32_t style) {
  unsigned format = ui::DT_NOPREFIX | ui::DT_NOCLIP | ui::DT_SINGLELINE | ui::DT_WORDBREAK;
  if (style & SS_CENTERIMAGE) format |= ui::DT_VCENTER;
  if (style & SS_CENTER) {
    format |= ui::DT_CENTER;
  } else if (style & SS_RIGHT) {
    format |= ui::DT_RIGHT;
  }
  return format;
}

void CBitmapPicture::Draw(wxDC& dc) {
  const wxRect client(GetClientSize());
  if (m_bitmap.IsOk()) {
    // Stretched the way the dialogs' pictures always were: pixels repeated or dropped, not smoothed
    // (smoothing would also cost the window's first paint several milliseconds).
    if (wxGraphicsContext* context = dc.GetGraphicsContext()) context->SetInterpolationQuality(wxINTERPOLATION_NONE);
    wxMemoryDC source;
    source.SelectObjectAsSource(m_bitmap);
    dc.StretchBlit(0, 0, client.width, client.height, &source, 0, 0, m_bitmap.GetWidth() - 1, m_bitmap.GetHeight() - 1);
  } else {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(client);
  }
  const std::wstring text = GetLabel().ToStdWstring();
  if (text.empty()) return;
  dc.SetFont(GetFont());
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(*wxBLACK);
  ui::DrawTextInRect(dc, text, client, TextFormat(m_style));
}
