#include "ui/painted_control.h"

#include <wx/dcbuffer.h>

#include <optional>

namespace {

// Each paint asks for the font and both colours of a control that has none of its own, and the toolkit
// answers each question with a look-up in the theme and a font made anew.
std::optional<wxVisualAttributes>& ThemeAttributes() {
  static std::optional<wxVisualAttributes> attributes;
  return attributes;
}

}  // namespace

PaintedControl::PaintedControl(wxWindow* parent, int id, const wxString& text, const wxRect& place, long style)
    : wxControl(parent, id, place.GetPosition(), place.GetSize(), style) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  wxControl::SetLabel(text);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
  });
  Bind(wxEVT_SYS_COLOUR_CHANGED, [](wxSysColourChangedEvent& event) {
    ThemeAttributes().reset();
    event.Skip();
  });
}

void PaintedControl::SetLabel(const wxString& text) {
  if (text == GetLabel()) return;
  wxControl::SetLabel(text);
  Refresh();
}

wxSize PaintedControl::DoGetBestClientSize() const { return GetClientSize(); }

wxVisualAttributes PaintedControl::GetDefaultAttributes() const {
  std::optional<wxVisualAttributes>& attributes = ThemeAttributes();
  if (!attributes) attributes = wxControl::GetDefaultAttributes();
  return *attributes;
}
