#include "ui/painted_control.h"

#include <wx/dcbuffer.h>

PaintedControl::PaintedControl(wxWindow* parent, int id, const wxString& text, const wxRect& place, long style)
    : wxControl(parent, id, place.GetPosition(), place.GetSize(), style) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  wxControl::SetLabel(text);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
  });
}

void PaintedControl::SetLabel(const wxString& text) {
  if (text == GetLabel()) return;
  wxControl::SetLabel(text);
  Refresh();
}

wxSize PaintedControl::DoGetBestClientSize() const { return GetClientSize(); }
