#include "ui/ticker.h"

#include "ui/colour.h"
#include "ui/fonts.h"
#include "ui/ui_bridge.h"

namespace {

// Mode 1 centres the text on this fixed height.
constexpr int kModeOneTextHeight = 16;

wxFont TickerFont(int height, const std::wstring& face) {
  return ui::CreateFontIndirect({.height = height, .weight = 700, .faceName = face});
}

}  // namespace

CTicker::CTicker(wxWindow* parent, int id, const wxRect& place)
    : PaintedControl(parent, id, wxEmptyString, place), m_font(TickerFont(m_fontHeight, m_faceName)), m_timer(this, kTimerId) {
  Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { OnTimer(event.GetId()); });
  Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
    OnMouseMove();
    ForwardToParent(event);
  });
  for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK}) {
    Bind(type, [this](wxMouseEvent& event) { ForwardToParent(event); });
  }
}

void CTicker::SetTicker(const std::wstring& text, COLORREF colour1, COLORREF colour2, const std::wstring& faceName,
                        int fontHeight, int step, int mode) {
  if (!ui::IsUiThread()) {
    ui::RunOnUi([=, this] { SetTicker(text, colour1, colour2, faceName, fontHeight, step, mode); });
    return;
  }
  m_text = text;
  m_textSet = true;
  m_colour1 = colour1;
  m_colour2 = colour2;
  m_faceName = faceName;
  m_fontHeight = fontHeight;
  m_font = TickerFont(fontHeight, faceName);
  m_step = step;
  Start(mode);
}

void CTicker::SetBackgroundColor(COLORREF colour) {
  if (!ui::IsUiThread()) {
    ui::RunOnUi([this, colour] { SetBackgroundColor(colour); });
    return;
  }
  m_background = colour;
  Refresh();
}

void CTicker::Start(int mode) {
  m_mode = mode;
  m_clientRect = wxRect(GetClientSize());
  m_position = m_clientRect.width;
  m_timer.Stop();
  m_running = true;
  m_timer.Start(kPeriodMs);
}

void CTicker::OnTimer(int timerId) {
  if (timerId != kTimerId) return;
  m_position -= m_step;
  Refresh();
}

void CTicker::OnMouseMove() {
  m_running = false;
  m_timer.Stop();
}

void CTicker::Draw(wxDC& dc) {
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ui::ToWxColour(m_background)));
  dc.DrawRectangle(wxRect(GetClientSize()));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetFont(m_font);

  if (m_mode == kModeOneColour) {
    const int width = dc.GetTextExtent(m_text).x;
    if (m_position <= -width) m_position = m_clientRect.width;
    dc.SetTextForeground(ui::ToWxColour(m_colour1));
    dc.DrawText(m_text, m_position, (m_clientRect.height - kModeOneTextHeight) / 2);
  } else if (m_mode == kModeTwoColours && m_textSet) {
    const int width = dc.GetTextExtent(m_text).x;
    if (m_position <= -width) m_position = m_clientRect.width;
    int x = m_position;
    bool first = true;
    std::size_t start = 0;
    while (start <= m_text.size()) {
      const std::size_t bar = m_text.find(L'|', start);
      const std::wstring segment = m_text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start);
      if (segment.empty()) break;
      dc.SetTextForeground(ui::ToWxColour(first ? m_colour1 : m_colour2));
      dc.DrawText(segment, x, first ? 0 : 3);
      x += dc.GetTextExtent(segment).x;
      first = !first;
      if (bar == std::wstring::npos) break;
      start = bar + 1;
    }
  }
}

void CTicker::ForwardToParent(wxMouseEvent& event) {
  wxWindow* parent = GetParent();
  if (!parent) return;
  wxMouseEvent forwarded(event);
  forwarded.SetPosition(event.GetPosition() + GetPosition());
  forwarded.SetEventObject(parent);
  forwarded.SetId(parent->GetId());
  parent->GetEventHandler()->ProcessEvent(forwarded);
}
