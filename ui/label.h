#pragma once

#include <wx/cursor.h>
#include <wx/event.h>
#include <wx/timer.h>

#include <cstdint>
#include <string>

#include "ui/fonts.h"
#include "ui/painted_control.h"
#include "ui/win_types.h"

// The click of a label that notifies its parent: a command event with GetInt() == NM_LINKCLICK.
inline constexpr int NM_LINKCLICK = 0x8200;
wxDECLARE_EVENT(EVT_LABEL_NOTIFY, wxCommandEvent);

// A static text with its own colours (solid or a horizontal gradient), font attributes, 3-D shadow
// text, rotation, flashing and a click action (open a web or mail link, or notify the parent).
// Every setter returns the label so that calls chain. It paints with its own font, taken from the
// control's font when it is made.
class CLabel : public PaintedControl {
 public:
  static constexpr int kFlashTimerId = 1;
  static constexpr int kFlashPeriodMs = 500;
  static constexpr int kMaxGradientBands = 100;

  enum class LinkType { None, Url, Mail };

  // style: the static's SS_ bits (they choose how the text is laid out).
  CLabel(wxWindow* parent, int id, const wxString& text, const wxRect& place, std::uint32_t style);

  CLabel& SetBkColor(COLORREF background, COLORREF backgroundHigh = 0, int fillMode = 0);
  CLabel& SetTextColor(COLORREF colour);
  CLabel& SetText(const std::wstring& text);
  CLabel& SetFontBold(bool bold);
  CLabel& SetFontName(const std::wstring& face);
  CLabel& SetFontUnderline(bool underline);
  CLabel& SetFontItalic(bool italic);
  CLabel& SetFontSize(int points);
  CLabel& SetSunken(bool sunken);
  CLabel& SetBorder(bool border);
  CLabel& SetTransparent(bool transparent);
  CLabel& FlashText(bool on);
  CLabel& FlashBackground(bool on);
  CLabel& SetLink(bool link, bool notifyParent);
  CLabel& SetLinkCursor(const wxCursor& cursor);
  CLabel& SetText3D(bool enable, bool offsetDown);
  CLabel& SetRotationAngle(int degrees, bool rotate);
  CLabel& SetText3DColor(COLORREF colour);
  CLabel& SetFont(const ui::LogFont& description);
  CLabel& SetMailLink(bool link, bool notifyParent);
  CLabel& SetLinkUrl(const std::wstring& url);
  using PaintedControl::SetFont;

  const ui::LogFont& GetFontDescription() const { return m_font; }
  LinkType GetLinkType() const { return m_linkType; }
  bool IsFlashPhase() const { return m_flashPhase; }

  // The DT_ format the label draws a text with under a static style.
  static unsigned TextFormat(std::uint32_t style, const std::wstring& text);

  void Draw(wxDC& dc) override;
  bool AcceptsFocus() const override { return false; }

  // The flash timer's tick: toggles the flash phase and repaints.
  void OnTimer(int timerId);
  // A click: notifies the parent, or opens the link.
  void OnLButtonDown();

 private:
  void Repaint();
  void MakeFont();
  void StartFlash(int flashType);
  void DrawGradient(wxDC& dc, const wxRect& rect) const;

  COLORREF m_textColour;
  COLORREF m_3dColour = 0xFFFFFF;
  COLORREF m_defaultBackground;
  bool m_hasBackgroundBrush = false;
  ui::LogFont m_font;
  wxFont m_drawFont;
  bool m_flashPhase = false;
  bool m_flashTimerRunning = false;
  LinkType m_linkType = LinkType::None;
  bool m_transparent = false;
  bool m_text3d = false;
  bool m_notifyParent = false;
  bool m_rotated = false;
  int m_flashType = 0;  // 0 none, 1 text, 2 background
  wxCursor m_linkCursor;
  bool m_3dOffsetDown = false;
  int m_fillMode = 0;  // 0 solid, otherwise gradient
  COLORREF m_backgroundHigh = 0;
  COLORREF m_background = 0;
  std::wstring m_linkUrl;
  bool m_sunken = false;
  bool m_border = false;
  std::uint32_t m_style;
  wxTimer m_flashTimer;
};
