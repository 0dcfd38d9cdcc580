#include "ui/picture.h"

CPicture::CPicture(wxWindow* parent, int id, const wxBitmap& bitmap, const wxRect& place)
    : PaintedControl(parent, id, wxEmptyString, place), m_bitmap(bitmap) {}

void CPicture::SetBitmap(const wxBitmap& bitmap) {
  m_bitmap = bitmap;
  Refresh();
}

void CPicture::Draw(wxDC& dc) {
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  if (!m_bitmap.IsOk()) return;
  const wxSize client = GetClientSize();
  dc.DrawBitmap(m_bitmap, (client.x - m_bitmap.GetWidth()) / 2, (client.y - m_bitmap.GetHeight()) / 2, true);
}
