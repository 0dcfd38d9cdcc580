#pragma once

#include <wx/bitmap.h>

#include "ui/painted_control.h"

// A picture static (a bitmap or an icon): the image unscaled in the middle of the control, over the
// control's background. Painted by the program like its other statics, not by the toolkit's image
// widget, which measures a font for its baseline on its first layout: a millisecond or more of the UI
// thread on a page's first show in a process.
class CPicture : public PaintedControl {
 public:
  CPicture(wxWindow* parent, int id, const wxBitmap& bitmap, const wxRect& place);

  void SetBitmap(const wxBitmap& bitmap);
  const wxBitmap& GetBitmap() const { return m_bitmap; }

  void Draw(wxDC& dc) override;
  bool AcceptsFocus() const override { return false; }

 private:
  wxBitmap m_bitmap;
};
