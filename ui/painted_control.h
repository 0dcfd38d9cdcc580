#pragma once

#include <wx/control.h>
#include <wx/dc.h>

// A control that paints all of itself, off-screen, through Draw; Draw also renders it into any DC
// (a memory DC in tests, for instance).
class PaintedControl : public wxControl {
 public:
  PaintedControl(wxWindow* parent, int id, const wxString& text, const wxRect& place, long style = wxBORDER_NONE);

  virtual void Draw(wxDC& dc) = 0;

  void SetLabel(const wxString& text) override;
  // The theme's, asked of the toolkit once for every painted control until the theme changes.
  wxVisualAttributes GetDefaultAttributes() const override;

 protected:
  wxSize DoGetBestClientSize() const override;
};
