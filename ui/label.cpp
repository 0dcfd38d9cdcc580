#include "ui/label.h"

#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "res/dialog_styles.h"
#include "ui/colour.h"
#include "ui/draw_text.h"
#include "ui/open_link.h"

wxDEFINE_EVENT(EVT_LABEL_NOTIFY, wxCommandEvent);

CLabel::CLabel(wxWindow* parent, int id, const wxString& text, const wxRect& place, std::uint32_t style)
    : PaintedControl(parent, id, text, place),
      m_textColour(ui::ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT))),
      m_defaultBackground(ui::ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE))),
      m_font(ui::GetLogFont(GetFont())),
      m_style(style),
      m_flashTimer(this, kFlashTimerId) {
  MakeFont();
  Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { OnTimer(event.GetId()); });
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
    OnLButtonDown();
    event.Skip();
  });
  Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
    m_defaultBackground = ui::ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    Repaint();
    event.Skip();
  });
}

CLabel& CLabel::SetBkColor(COLORREF background, COLORREF backgroundHigh, int fillMode) {
  m_background = background;
  m_backgroundHigh = backgroundHigh;
  m_fillMode = fillMode;
  m_hasBackgroundBrush = fillMode == 0;
  Repaint();
  return *this;
}

CLabel& CLabel::SetTextColor(COLORREF colour) {
  m_textColour = colour;
  Repaint();
  return *this;
}

CLabel& CLabel::SetText(const std::wstring& text) {
  wxControl::SetLabel(text);
  Repaint();
  return *this;
}

CLabel& CLabel::SetFontBold(bool bold) {
  m_font.weight = bold ? 700 : 400;
  MakeFont();
  Repaint();
  return *this;
}

CLabel& CLabel::SetFontName(const std::wstring& face) {
  m_font.faceName = face.substr(0, ui::kMaxFaceNameLength);
  MakeFont();
  Repaint();
  return *this;
}

CLabel& CLabel::SetFontUnderline(bool underline) {
  m_font.underline = underline;
  MakeFont();
  Repaint();
  return *this;
}

CLabel& CLabel::SetFontItalic(bool italic) {
  m_font.italic = italic;
  MakeFont();
  Repaint();
  return *this;
}

CLabel& CLabel::SetFontSize(int points) {
  m_font.height = ui::HeightFromPoints(points);
  MakeFont();
  Repaint();
  return *this;
}

CLabel& CLabel::SetSunken(bool sunken) {
  m_sunken = sunken;
  Refresh();
  return *this;
}

CLabel& CLabel::SetBorder(bool border) {
  m_border = border;
  Refresh();
  return *this;
}

CLabel& CLabel::SetTransparent(bool transparent) {
  m_transparent = transparent;
  Repaint();
  return *this;
}

CLabel& CLabel::FlashText(bool on) {
  if (m_flashTimerRunning) m_flashTimer.Stop();
  if (on) {
    StartFlash(1);
  } else {
    m_flashType = 0;
  }
  return *this;
}

CLabel& CLabel::FlashBackground(bool on) {
  if (m_flashTimerRunning) m_flashTimer.Stop();
  if (on) StartFlash(2);
  return *this;
}

CLabel& CLabel::SetLink(bool link, bool notifyParent) {
  m_linkType = link ? LinkType::Url : LinkType::None;
  m_notifyParent = notifyParent;
  return *this;
}

CLabel& CLabel::SetLinkCursor(const wxCursor& cursor) {
  m_linkCursor = cursor;
  SetCursor(cursor);
  return *this;
}

CLabel& CLabel::SetText3D(bool enable, bool offsetDown) {
  m_text3d = enable;
  m_3dOffsetDown = offsetDown;
  Repaint();
  return *this;
}

CLabel& CLabel::SetRotationAngle(int degrees, bool rotate) {
  m_font.escapement = m_font.orientation = degrees * 10;
  m_rotated = rotate;
  MakeFont();
  Repaint();
  return *this;
}

CLabel& CLabel::SetText3DColor(COLORREF colour) {
  m_3dColour = colour;
  Repaint();
  return *this;
}

CLabel& CLabel::SetFont(const ui::LogFont& description) {
  m_font = description;
  MakeFont();
  Repaint();
  return *this;
}

CLabel& CLabel::SetMailLink(bool link, bool notifyParent) {
  m_linkType = link ? LinkType::Mail : LinkType::None;
  m_notifyParent = notifyParent;
  return *this;
}

CLabel& CLabel::SetLinkUrl(const std::wstring& url) {
  m_linkUrl = url;
  return *this;
}

unsigned CLabel::TextFormat(std::uint32_t style, const std::wstring& text) {
  unsigned format = 0;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format = ui::DT_CENTER | ui::DT_WORDBREAK; break;
    case SS_RIGHT: format = ui::DT_RIGHT | ui::DT_WORDBREAK; break;
    case SS_LEFTNOWORDWRAP: format = ui::DT_LEFT | ui::DT_TOP; break;
    default: format = ui::DT_SINGLELINE | ui::DT_WORDBREAK | ui::DT_VCENTER; break;
  }
  if (text.find(L'\t') != std::wstring::npos) format |= ui::DT_EXPANDTABS;
  if (style & SS_CENTERIMAGE) {
    format = text.find(L"\r\n") != std::wstring::npos ? ui::DT_CENTER
                                                       : ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE;
  }
  return format;
}

void CLabel::Draw(wxDC& dc) {
  const wxRect client(GetClientSize());
  const std::wstring text = GetLabel().ToStdWstring();
  dc.SetPen(*wxTRANSPARENT_PEN);
  if (m_transparent) {
    dc.SetBrush(wxBrush(GetParent()->GetBackgroundColour()));
    dc.DrawRectangle(client);
  } else if (m_fillMode == 0) {
    dc.SetBrush(wxBrush(ui::ToWxColour(m_hasBackgroundBrush ? m_background : m_defaultBackground)));
    dc.DrawRectangle(client);
  } else {
    DrawGradient(dc, client);
  }

  COLORREF textColour = m_textColour;
  if (m_flashType == 1 && !m_flashPhase) textColour = m_fillMode == 0 && !m_hasBackgroundBrush ? m_defaultBackground : m_background;
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(ui::ToWxColour(textColour));
  dc.SetFont(m_drawFont);

  if (m_rotated) {
    const double angle = m_font.escapement / 10.0;
    const double radians = angle * std::numbers::pi / 180;
    wxCoord width = 0, height = 0, descent = 0;
    dc.GetTextExtent(text, &width, &height, &descent);
    const int ascent = height - descent;
    // The baseline of the text starts at the centre of the label.
    const wxPoint centre(client.width / 2, client.height / 2);
    dc.DrawRotatedText(text, centre.x - static_cast<int>(ascent * std::sin(radians)),
                       centre.y - static_cast<int>(ascent * std::cos(radians)), angle);
  } else {
    const unsigned format = TextFormat(m_style, text);
    ui::DrawTextInRect(dc, text, client, format);
    if (m_text3d) {
      dc.SetTextForeground(ui::ToWxColour(m_3dColour));
      const int offset = m_3dOffsetDown ? 1 : -1;
      wxRect shadow = client;
      shadow.Offset(offset, offset);
      ui::DrawTextInRect(dc, text, shadow, format);
    }
  }

  if (m_border || m_sunken) {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(m_border ? *wxBLACK : wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW)));
    dc.DrawRectangle(client);
  }
}

void CLabel::DrawGradient(wxDC& dc, const wxRect& rect) const {
  const int width = rect.width;
  const int bands = std::min(width, kMaxGradientBands);
  const int divisor = bands > 1 ? bands : 1;
  int red = static_cast<int>(GetRValue(m_background)) * 256;
  int green = static_cast<int>(GetGValue(m_background)) * 256;
  int blue = static_cast<int>(GetBValue(m_background)) * 256;
  const int redStep = (static_cast<int>(GetRValue(m_backgroundHigh)) - static_cast<int>(GetRValue(m_background))) * 256 / divisor;
  const int greenStep = (static_cast<int>(GetGValue(m_backgroundHigh)) - static_cast<int>(GetGValue(m_background))) * 256 / divisor;
  const int blueStep = (static_cast<int>(GetBValue(m_backgroundHigh)) - static_cast<int>(GetBValue(m_background))) * 256 / divisor;
  const int bandWidth = width / divisor;

  dc.SetPen(*wxTRANSPARENT_PEN);
  int left = rect.x;
  for (int band = 0; band < bands; ++band) {
    const int bandRight = band == bands - 1 ? rect.GetRight() + 1 : left + bandWidth;
    dc.SetBrush(wxBrush(wxColour(red / 256, green / 256, blue / 256)));
    dc.DrawRectangle(left, rect.y, bandRight - left, rect.height);
    red += redStep;
    green += greenStep;
    blue += blueStep;
    left = bandRight;
  }
}

void CLabel::OnTimer(int) {
  m_flashPhase = !m_flashPhase;
  Repaint();
}

void CLabel::OnLButtonDown() {
  if (m_notifyParent) {
    wxCommandEvent event(EVT_LABEL_NOTIFY, GetId());
    event.SetEventObject(this);
    event.SetInt(NM_LINKCLICK);
    ProcessWindowEvent(event);
    return;
  }
  const std::wstring text = GetLabel().ToStdWstring();
  if (m_linkType == LinkType::Url) ui::OpenLink(m_linkUrl.empty() ? text : m_linkUrl);
  if (m_linkType == LinkType::Mail) ui::OpenLink(L"mailto:" + text);
}

void CLabel::Repaint() {
  if (m_transparent && GetParent()) GetParent()->RefreshRect(GetRect());
  Refresh();
  Update();
}

void CLabel::MakeFont() { m_drawFont = ui::CreateFontIndirect(m_font); }

void CLabel::StartFlash(int flashType) {
  m_flashPhase = false;
  m_flashTimerRunning = true;
  m_flashTimer.Start(kFlashPeriodMs);
  m_flashType = flashType;
}
