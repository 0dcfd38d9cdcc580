#include "ui/ticker.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>

#include <utility>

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
    : PaintedControl(parent, id, wxEmptyString, place), m_timer(this, kTimerId) {
  Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { OnTimer(event.GetId()); });
  Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
    OnMouseMove();
    ForwardToParent(event);
  });
  for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK}) {
    Bind(type, [this](wxMouseEvent& event) { ForwardToParent(event); });
  }
  // Colours of its own: a paint then asks the theme for none.
  SetOwnBackgroundColour(ui::ToWxColour(m_background));
  SetOwnForegroundColour(ui::ToWxColour(m_colour1));
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    m_lineStale = true;
    Refresh();
    event.Skip();
  });
  // Before the painted control's own handler.
  Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
    if (!std::exchange(m_painted, true) && m_running) m_timer.Start(kPeriodMs);
    event.Skip();
  });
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
  m_font = wxFont();
  m_step = step;
  Start(mode);
}

void CTicker::SetBackgroundColor(COLORREF colour) {
  if (!ui::IsUiThread()) {
    ui::RunOnUi([this, colour] { SetBackgroundColor(colour); });
    return;
  }
  m_background = colour;
  SetOwnBackgroundColour(ui::ToWxColour(m_background));
  m_lineStale = true;
  Refresh();
}

void CTicker::Start(int mode) {
  m_mode = mode;
  m_clientRect = wxRect(GetClientSize());
  m_position = m_clientRect.width;
  m_lineStale = true;
  Refresh();
  m_timer.Stop();
  m_running = true;
  // The steps begin once the control has shown: a step before its window's first frame would draw the
  // line into a window the screen does not show yet, and make its font while the window waits for it.
  if (m_painted) m_timer.Start(kPeriodMs);
}

void CTicker::PrepareLineIfStale() {
  if (std::exchange(m_lineStale, false)) PrepareLine();
}

void CTicker::PrepareLine() {
  m_line = wxBitmap();
  const bool drawn = m_mode == kModeOneColour || (m_mode == kModeTwoColours && m_textSet);
  const int height = GetClientSize().y;
  if (!drawn || m_text.empty() || height <= 0) return;
  if (!m_font.IsOk()) m_font = TickerFont(m_fontHeight, m_faceName);
  wxMemoryDC dc;
  dc.SetFont(m_font);
  const int width = dc.GetTextExtent(m_text).x;
  if (width <= 0) return;
  m_line.Create(width, height);
  dc.SelectObject(m_line);
  dc.SetBackground(wxBrush(ui::ToWxColour(m_background)));
  dc.Clear();
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  if (m_mode == kModeOneColour) {
    dc.SetTextForeground(ui::ToWxColour(m_colour1));
    dc.DrawText(m_text, 0, (m_clientRect.height - kModeOneTextHeight) / 2);
    return;
  }
  int x = 0;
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

wxRect CTicker::LineStrip(int x) const {
  if (!m_line.IsOk()) return {};
  return wxRect(x, 0, m_line.GetWidth(), GetClientSize().y).Intersect(wxRect(GetClientSize()));
}

void CTicker::OnTimer(int timerId) {
  if (timerId != kTimerId) return;
  PrepareLineIfStale();
  const wxRect before = LineStrip(m_position);
  m_position -= m_step;
  const wxRect after = LineStrip(m_position);
  if (before.IsEmpty() && after.IsEmpty()) return;
  const wxRect moved = before.IsEmpty() ? after : after.IsEmpty() ? before : before.Union(after);
  if (!IsShownOnScreen()) return;
  // Drawn at once from the prepared line: a step then costs a copy of the strip, not a turn of the
  // toolkit's paint cycle, which at 25 steps a second would alone take more of a core than the idle
  // window may. An expose still repaints through Draw. Only an X display takes drawing outside a paint.
  static const bool drawsOutsidePaint = wxGetDisplayInfo().type == wxDisplayX11;
  if (!drawsOutsidePaint) {
    RefreshRect(moved, false);
    return;
  }
  wxClientDC dc(this);
  dc.SetClippingRegion(moved);
  Draw(dc);
}

void CTicker::OnMouseMove() {
  m_running = false;
  m_timer.Stop();
}

void CTicker::Draw(wxDC& dc) {
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ui::ToWxColour(m_background)));
  dc.DrawRectangle(wxRect(GetClientSize()));
  // A line that starts at the right edge shows nothing yet: it is drawn on the next step, not in the
  // window's first frame.
  if (m_position < m_clientRect.width) PrepareLineIfStale();
  if (!m_line.IsOk()) return;
  // The line wraps once it has left the control completely.
  if (m_position <= -m_line.GetWidth()) m_position = m_clientRect.width;
  dc.DrawBitmap(m_line, m_position, 0);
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
