#pragma once

#include <wx/bitmap.h>

#include <cstdint>

#include "ui/painted_control.h"

// A static that paints a bitmap resource stretched over its whole area (its last column and row left
// out), or the button face without one, and draws its text over it.
class CBitmapPicture : public PaintedControl {
 public:
  // style: the static's SS_CENTER, SS_RIGHT and SS_CENTERIMAGE bits place the text.
  CBitmapPicture(wxWindow* parent, int id, const wxString& text, const wxRect& place, std::uint32_t style);

  // Loads a bitmap resource; false (the old bitmap stays) when there is none with this id.
  bool SetBitmap(int resourceId);
  int GetResourceId() const { return m_resourceId; }
  bool HasBitmap() const { return m_bitmap.IsOk(); }

  void Draw(wxDC& dc) override;
  bool AcceptsFocus() const override { return false; }

  // The DT_ format of the text over the picture.
  static unsigned TextFormat(std::uint32_t style);

 private:
  wxBitmap m_bitmap;
  int m_resourceId = -1;
  std::uint32_t m_style;
};
