#pragma once

#include <wx/timer.h>

#include <string>

#include "ui/painted_control.h"
#include "ui/win_types.h"

// One line of text scrolling from right to left, like a news line. Any mouse movement over it stops
// the scrolling until the next SetTicker; mouse movement and clicks also reach the parent window.
// SetTicker and SetBackgroundColor may be called from any thread: off the UI thread they are handed
// to the UI thread through the bridge.
//
// The line is drawn once, on its background, into a prepared bitmap after its text, colours, font or
// the control's height change: on the next step, or at once where a paint shows part of it, so that
// the program's start neither lays out the text nor loads its font (the line enters from the right
// edge: a paint before the first step shows none of it). The steps begin once the control has been
// painted, so none comes before its window's first frame. A step of the scroll then draws at once,
// from that bitmap, only the strip the line covered before and after it (an expose repaints through
// Draw as usual). Nothing is drawn while nothing shows (no text) or while the control is not on the
// screen.
class CTicker : public PaintedControl {
 public:
  static constexpr int kTimerId = 666;
  static constexpr int kPeriodMs = 40;
  static constexpr int kModeOneColour = 1;
  static constexpr int kModeTwoColours = 2;  // segments between "|" alternate colours

  CTicker(wxWindow* parent, int id, const wxRect& place);

  // Stores everything and starts scrolling from the right edge.
  void SetTicker(const std::wstring& text, COLORREF colour1, COLORREF colour2, const std::wstring& faceName,
                 int fontHeight, int step, int mode);
  void SetBackgroundColor(COLORREF colour);

  int GetTextPosition() const { return m_position; }
  bool IsRunning() const { return m_running; }

  void Draw(wxDC& dc) override;
  bool AcceptsFocus() const override { return false; }

  // A timer tick: the text moves left by the step.
  void OnTimer(int timerId);
  // Mouse movement over the ticker: it stops where it is.
  void OnMouseMove();

 private:
  void Start(int mode);
  void ForwardToParent(wxMouseEvent& event);
  void PrepareLineIfStale();
  // Draws the line on its background into m_line, as wide as the text and as high as the control.
  void PrepareLine();
  // The columns of the control the line covers with its left edge at x.
  wxRect LineStrip(int x) const;

  int m_position = 0;
  COLORREF m_colour2 = 0x00FF00;
  COLORREF m_colour1 = 0xFFFFFF;
  int m_step = 0;
  int m_mode = kModeTwoColours;
  bool m_textSet = false;
  int m_fontHeight = 15;
  std::wstring m_faceName = L"Comic Sans MS";
  wxRect m_clientRect;
  std::wstring m_text;
  wxFont m_font;  // made for the line when it is first drawn after a change of font
  bool m_running = false;
  bool m_painted = false;  // the control has had its first paint: its steps may run
  COLORREF m_background = 0xFFFFFF;
  wxBitmap m_line;  // the line as it shows; its width is the text's
  bool m_lineStale = false;  // m_line is to be drawn again before it shows
  wxTimer m_timer;
};
