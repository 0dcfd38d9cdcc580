#pragma once

#include "ui/painted_control.h"
#include "ui/win_types.h"

// The dialogs' own action button: a flat fill with white text centred on one line, no focus
// rectangle and no pushed look. Clicks (mouse, or the space bar while focused) send wxEVT_BUTTON.
class CActionButton : public PaintedControl {
 public:
  static constexpr COLORREF kActionFill = 0x95573C;
  static constexpr COLORREF kDisabledFill = 0x808080;
  static constexpr COLORREF kCancelLikeFill = 0xC0C0C0;
  static constexpr COLORREF kTextColour = 0xFFFFFF;
  // The text is read into 260 characters with the terminator.
  static constexpr std::size_t kMaxShownText = 259;

  CActionButton(wxWindow* parent, int id, const wxString& text, const wxRect& place);

  // A cancel-like button is filled light grey while enabled.
  void SetCancelLike(bool cancelLike);
  bool IsCancelLike() const { return m_cancelLike; }

  // Grey when disabled (its own state), else light grey when cancel-like, else the action colour.
  COLORREF FillColour() const;

  void Draw(wxDC& dc) override;
  bool AcceptsFocus() const override { return true; }
  bool Enable(bool enable = true) override;

 private:
  void Click();

  bool m_cancelLike = false;
  bool m_pressed = false;
};
