#include "ui/action_button.h"

#include "ui/colour.h"
#include "ui/draw_text.h"

CActionButton::CActionButton(wxWindow* parent, int id, const wxString& text, const wxRect& place)
    : PaintedControl(parent, id, text, place) {
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
    m_pressed = true;
    if (!HasCapture()) CaptureMouse();
    SetFocus();
    event.Skip();
  });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
    if (HasCapture()) ReleaseMouse();
    const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
    if (m_pressed && inside) Click();
    m_pressed = false;
  });
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_pressed = false; });
  Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_SPACE) {
      Click();
    } else {
      event.Skip();
    }
  });
}

void CActionButton::SetCancelLike(bool cancelLike) {
  m_cancelLike = cancelLike;
  Refresh();
}

COLORREF CActionButton::FillColour() const {
  if (!IsThisEnabled()) return kDisabledFill;
  return m_cancelLike ? kCancelLikeFill : kActionFill;
}

void CActionButton::Draw(wxDC& dc) {
  const wxRect client(GetClientSize());
  dc.SetBrush(wxBrush(ui::ToWxColour(FillColour())));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(client);
  dc.SetFont(GetFont());
  dc.SetTextForeground(ui::ToWxColour(kTextColour));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  std::wstring text = GetLabel().ToStdWstring();
  if (text.size() > kMaxShownText) text.resize(kMaxShownText);
  ui::DrawTextInRect(dc, text, client, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
}

bool CActionButton::Enable(bool enable) {
  const bool changed = PaintedControl::Enable(enable);
  if (changed) Refresh();
  return changed;
}

void CActionButton::Click() {
  if (!IsThisEnabled()) return;
  wxCommandEvent event(wxEVT_BUTTON, GetId());
  event.SetEventObject(this);
  ProcessWindowEvent(event);
}
